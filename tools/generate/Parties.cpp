// Salesmen, customer types and customers, numbered through their counter as the
// customer editor numbers them.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "core/PartyNumbers.h"
#include "sales/Customer.h"
#include "store/AutoInc.h"

#include "store/Table.h"
#include "store/Transaction.h"

#include <QDate>

namespace {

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

// A customer's contacts: none, one or two, in the order the editor's grid shows them, keyed
// from `contactId` on.
void addCustomerContacts(generate::RowWriter &contacts, qint64 customerId, int i, qint64 &contactId)
{
    const int count = i % 3;
    static const char *const family[] = { "王", "李", "张", "刘", "陈", "杨" };
    static const char *const given[] = { "建国", "秀英", "志强", "丽", "海涛", "静" };
    for (int k = 0; k < count; ++k) {
        contacts.add({ customerId, contactId++, QString::fromUtf8(family[(i + k) % 6]),
            QString::fromUtf8(given[(i * 5 + k) % 6]),
            k == 0 ? QStringLiteral("采购经理") : QStringLiteral("财务"),
            QStringLiteral("010-%1").arg(70000000 + i * 2 + k) });
    }
}

// Customers numbered as the editor numbers them (AllocatePartyNo over CustCtl, then the
// family's defaults), with a type, contacts, and a few suspended, in the foreign currency or
// left out of the statements.
int generateCustomers(generate::Context &c)
{
    store::Transaction tx(c.db);
    const int types = generateCustomerTypes(*c.db);
    const QVariant home
        = generate::firstValue(*c.db, QStringLiteral("SELECT DefaultCurrencyID FROM Company"));
    const qint64 homeCurrency = home.isNull() || home.toLongLong() <= 0 ? 1 : home.toLongLong();
    const bool foreign = generate::firstValue(
        *c.db, QStringLiteral("SELECT CurrencyID FROM Currency WHERE CurrencyID = 2"))
                             .isValid();
    generate::RowWriter t(*c.db, QStringLiteral("Customer"),
        { "CustomerNo", "CustomerID", "CustomerName", "City", "Phone", "CurrencyID", "CreditLimit",
            "NetDays", "COD", "Suspended", "PrintStatement", "AllowBackorders", "CustomerTypeID",
            "Contact" });
    generate::RowWriter contacts(*c.db, QStringLiteral("CContact"),
        { "CustomerID", "ContactID", "FirstName", "LastName", "JobTitle", "BusinessPhone" });
    generate::PartyNumbers numbers(*c.db, sales::customerFamily());
    // The contacts' keys in one reservation, as many as the customers' reservations one by one
    // would take: customer i has i % 3 contacts.
    qint64 contactCount = 0;
    for (int i = 0; i < c.size; ++i)
        contactCount += i % 3;
    qint64 contactId = contactCount > 0
        ? store::reserveAutoInc(*c.db, QStringLiteral("CContact"), int(contactCount))
        : 0;
    for (int i = 0; i < c.size; ++i) {
        const core::PartyNo taken = numbers.next();
        // Customers on every level of the tree, type 0 among them, without a draw from the shared
        // random source (the later generators keep their rows); one in twenty has no type.
        const QVariant type = i % 20 == 19 ? QVariant() : QVariant(i * 7 % types);
        const qint64 currency = foreign && i % 7 == 6 ? 2 : homeCurrency;
        t.add({ taken.number, taken.id, QStringLiteral("客户%1有限公司").arg(i + 1),
            QStringLiteral("城市%1").arg(i % 17), QStringLiteral("010-%1").arg(60000000 + i),
            currency, QVariant::fromValue(Money::fromInt(10000 * (1 + i % 5))), 30, false,
            i % 25 == 24, i % 11 != 10, true, type,
            i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("联系人%1").arg(i + 1)) });
        addCustomerContacts(contacts, taken.id, i, contactId);
    }
    numbers.write();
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
