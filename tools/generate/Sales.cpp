// Unposted, unprinted sales invoices with their lines, numbered through
// ARInvCtl as the invoice editor numbers them.
#include "generate/Generator.h"

#include "store/Counter.h"
#include "store/Transaction.h"

#include <QDate>

namespace {

int generateInvoices(generate::Context &c)
{
    const QList<int> customers
        = generate::integers(*c.db, QStringLiteral("SELECT CustomerID FROM Customer"));
    const QList<int> items = generate::integers(*c.db, QStringLiteral("SELECT ItemID FROM Item"));
    if (customers.isEmpty() || items.isEmpty())
        return 0;
    store::Transaction tx(c.db);
    // An invoice row follows its lines, which make up its amount.
    generate::RowWriter inv(*c.db, QStringLiteral("ARInv"),
        { "ARInvoiceID", "InvoiceNo", "CustomerID", "WarehouseID", "InvoiceDate", "GLYear",
            "GLPeriod", "Printed", "Posted", "ExchangeRate", "InvoiceAmount", "Owing" });
    generate::RowWriter lines(*c.db, QStringLiteral("ARInvDet"),
        { "ARInvoiceID", "Seq", "ItemID", "Quantity", "UnitPrice" });
    const int count = std::max(3, c.size / 10);
    const int year = QDate::currentDate().year();
    for (int n = 0; n < count; ++n) {
        const qint64 id = store::takeCounter(*c.db, "ARInvCtl", "NextInvoiceID");
        const QString number = QString::number(
            store::takeNumber(*c.db, "ARInvCtl", "NextInvoiceNo", store::invoiceNumbers));
        const int customer = customers[int(c.random.bounded(qsizetype(customers.size())))];
        Money total;
        const int lineCount = int(c.random.bounded(1, 6));
        for (int s = 0; s < lineCount; ++s) {
            const Money price = Money::fromRaw(qint64(c.random.bounded(100, 100000)) * 100);
            const int qty = int(c.random.bounded(1, 20));
            const int item = items[int(c.random.bounded(qsizetype(items.size())))];
            lines.add({ id, s + 1, item, qty, QVariant::fromValue(price) });
            total += price * qty;
        }
        inv.add({ id, number, customer, 1, QDate(year, 1, 1).addDays(n % 360), year, n % 12 + 1,
            false, false, 1.0, QVariant::fromValue(total), QVariant::fromValue(total) });
    }
    tx.commit();
    return count;
}

const generate::Registration invoices(QStringLiteral("invoices"), 50, &generateInvoices);

} // namespace
