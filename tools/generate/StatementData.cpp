// What the customer statements print beyond the invoices and receipts: each customer's address
// (two in three with a second line, so the others' city line moves up), a message on one in four,
// and a description on the invoices. The customers left out of the statements come with the
// customers themselves.
#include "generate/Generator.h"

#include "store/Transaction.h"

namespace {

int generateStatementData(generate::Context &c)
{
    static const char *const cities[] = { "杭州", "上海", "南京", "苏州", "宁波" };
    static const char *const provinces[] = { "浙江", "", "江苏", "江苏", "浙江" };
    static const char *const descriptions[] = { "货款", "五金配件", "季度供货", "" };
    store::Transaction tx(c.db);
    const QList<int> customers
        = generate::integers(*c.db, QStringLiteral("SELECT CustomerID FROM Customer ORDER BY 1"));
    int changed = 0;
    generate::RepeatedStatement address(*c.db,
        QStringLiteral("UPDATE Customer SET AddressLine1 = ?, AddressLine2 = ?, City = ?,"
                       " StateProv = ?, ZipCode = ?, Country = ?, CustomerMessage = ?"
                       " WHERE CustomerID = ?"));
    for (int i = 0; i < customers.size(); ++i) {
        const int city = i % 5;
        address.run({ QStringLiteral("中山路%1号").arg(i + 1),
            i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("%1楼").arg(1 + i % 9)),
            QString::fromUtf8(cities[city]), QString::fromUtf8(provinces[city]),
            QStringLiteral("%1").arg(310000 + city * 1000), QStringLiteral("中国"),
            i % 4 == 0 ? QVariant(QStringLiteral("感谢惠顾, 请于月底前付清.")) : QVariant(),
            customers[i] });
        ++changed;
    }
    const QList<int> invoices
        = generate::integers(*c.db, QStringLiteral("SELECT ARInvoiceID FROM ARInv ORDER BY 1"));
    generate::RepeatedStatement description(
        *c.db, QStringLiteral("UPDATE ARInv SET Description = ? WHERE ARInvoiceID = ?"));
    for (int i = 0; i < invoices.size(); ++i) {
        const QString text = QString::fromUtf8(descriptions[i % 4]);
        if (text.isEmpty())
            continue;
        description.run({ QStringLiteral("%1 %2").arg(text).arg(i + 1), invoices[i] });
        ++changed;
    }
    tx.commit();
    return changed;
}

// After the invoices and the salesmen they name, before the receipts.
const generate::Registration statementData(
    QStringLiteral("statements"), 53, &generateStatementData);

} // namespace
