// Salesmen, customer types and customers, numbered through their counter as the
// customer editor numbers them.
#include "generate/Generator.h"

#include "store/Counter.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <QDate>

#include <limits>

namespace {

// Party identifiers start at 10000 when the counter holds 0.
constexpr store::NumberRule partyIds { 1, std::numeric_limits<int>::max(), 10000 };

// Customer types as a tree of three levels: regions, their trades, and groups within each trade,
// keyed from 0 in the order they are made, as the type tree keys them; top-level types have no
// parent. Returns the number of types.
int generateCustomerTypes(store::Database &db)
{
    const char *regions[] = { "华北", "华东", "华南", "西部" };
    const char *trades[] = { "批发", "零售", "代理" };
    const char *groups[] = { "一组", "二组", "三组" };
    generate::RowWriter rows(
        db, QStringLiteral("CusType"), { "CustomerTypeID", "TypeName", "CT_parent" });
    int next = 0;
    for (const char *region : regions) {
        const int regionKey = next++;
        rows.add({ regionKey, QString::fromUtf8(region), QVariant() });
        for (const char *trade : trades) {
            const int tradeKey = next++;
            const QString tradeName = QString::fromUtf8(region) + QString::fromUtf8(trade);
            rows.add({ tradeKey, tradeName, regionKey });
            for (const char *group : groups)
                rows.add({ next++, tradeName + QString::fromUtf8(group), tradeKey });
        }
    }
    return next;
}

int generateCustomers(generate::Context &c)
{
    store::Transaction tx(c.db);
    const int types = generateCustomerTypes(*c.db);
    generate::RowWriter t(*c.db, QStringLiteral("Customer"),
        { "CustomerNo", "CustomerID", "CustomerName", "City", "Phone", "CurrencyID", "CreditLimit",
            "NetDays", "COD", "Suspended", "CustomerTypeID" });
    for (int i = 0; i < c.size; ++i) {
        const QString number = QString::number(
            store::takeNumber(*c.db, "CustCtl", "NextCustomerNo", store::documentNumbers));
        const qint64 id = store::takeNumber(*c.db, "CustCtl", "NextCustomerID", partyIds);
        // Customers on every level of the tree, type 0 among them, without a draw from the shared
        // random source (the later generators keep their rows); one in twenty has no type.
        const QVariant type = i % 20 == 19 ? QVariant() : QVariant(i * 7 % types);
        t.add({ number, id, QStringLiteral("客户%1有限公司").arg(i + 1),
            QStringLiteral("城市%1").arg(i % 17), QStringLiteral("010-%1").arg(60000000 + i), 1,
            QVariant::fromValue(Money::fromInt(10000 * (1 + i % 5))), 30, false, false, type });
    }
    tx.commit();
    return c.size;
}

// A few salesmen: stock counts and receipts name the person who handled them.
int generateSalesmen(generate::Context &c)
{
    store::Transaction tx(c.db);
    store::Table t(c.db, "Salesman");
    t.open();
    const char *lastNames[] = { "王", "李", "张", "刘", "陈" };
    const char *firstNames[] = { "伟", "芳", "娜", "敏", "静" };
    const int count = 5;
    for (int i = 0; i < count; ++i) {
        t.append();
        t.fieldByName("SalesmanID")->setAsInteger(i + 1);
        t.fieldByName("LastName")->setAsString(QString::fromUtf8(lastNames[i]));
        t.fieldByName("FirstName")->setAsString(QString::fromUtf8(firstNames[i]));
        t.fieldByName("JobTitle")->setAsString(QStringLiteral("业务员"));
        t.post();
    }
    tx.commit();
    return count;
}

const generate::Registration salesmen(QStringLiteral("salesmen"), 28, &generateSalesmen);
const generate::Registration customers(QStringLiteral("customers"), 30, &generateCustomers);

} // namespace
