// Unposted, unprinted sales invoices with their lines, numbered through
// ARInvCtl as the invoice editor numbers them.
#include "generate/Generator.h"

#include "store/Counter.h"
#include "store/Table.h"
#include "store/Transaction.h"

namespace {

int generateInvoices(generate::Context &c)
{
    const QList<int> customers
        = generate::integers(*c.db, QStringLiteral("SELECT CustomerID FROM Customer"));
    const QList<int> items = generate::integers(*c.db, QStringLiteral("SELECT ItemID FROM Item"));
    if (customers.isEmpty() || items.isEmpty())
        return 0;
    store::Transaction tx(c.db);
    store::Table inv(c.db, "ARInv");
    store::Table lines(c.db, "ARInvDet");
    inv.open();
    lines.open();
    const int count = std::max(3, c.size / 10);
    const int year = QDate::currentDate().year();
    for (int n = 0; n < count; ++n) {
        inv.append();
        inv.fieldByName("ARInvoiceID")
            ->setAsInteger(store::takeCounter(*c.db, "ARInvCtl", "NextInvoiceID"));
        inv.fieldByName("InvoiceNo")
            ->setAsString(QString::number(
                store::takeNumber(*c.db, "ARInvCtl", "NextInvoiceNo", store::invoiceNumbers)));
        inv.fieldByName("CustomerID")
            ->setAsInteger(customers[int(c.random.bounded(qsizetype(customers.size())))]);
        inv.fieldByName("WarehouseID")->setAsInteger(1);
        inv.fieldByName("InvoiceDate")->setAsDate(QDate(year, 1, 1).addDays(n % 360));
        inv.fieldByName("GLYear")->setAsInteger(year);
        inv.fieldByName("GLPeriod")->setAsInteger(n % 12 + 1);
        inv.fieldByName("Printed")->setAsBool(false);
        inv.fieldByName("Posted")->setAsBool(false);
        inv.fieldByName("ExchangeRate")->setAsFloat(1);
        const int id = inv.fieldByName("ARInvoiceID")->asInteger();
        Money total;
        const int lineCount = int(c.random.bounded(1, 6));
        for (int s = 0; s < lineCount; ++s) {
            const Money price = Money::fromRaw(qint64(c.random.bounded(100, 100000)) * 100);
            const int qty = int(c.random.bounded(1, 20));
            lines.append();
            lines.fieldByName("ARInvoiceID")->setAsInteger(id);
            lines.fieldByName("Seq")->setAsInteger(s + 1);
            lines.fieldByName("ItemID")->setAsInteger(
                items[int(c.random.bounded(qsizetype(items.size())))]);
            lines.fieldByName("Quantity")->setAsFloat(qty);
            lines.fieldByName("UnitPrice")->setAsMoney(price);
            lines.post();
            total += price * qty;
        }
        inv.fieldByName("InvoiceAmount")->setAsMoney(total);
        inv.fieldByName("Owing")->setAsMoney(total);
        inv.post();
    }
    tx.commit();
    return count;
}

const generate::Registration invoices(QStringLiteral("invoices"), 50, &generateInvoices);

} // namespace
