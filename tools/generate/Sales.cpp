// Unposted, unprinted sales invoices with their lines, numbered through AllocateInvoiceNo as the
// invoice editor numbers them, each from one of the company's warehouses and, where the company
// has salesmen, with one of them.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "core/AllocateInvoiceNo.h"
#include "store/Transaction.h"

#include <QDate>

namespace {

// One of `keys` at random; null when there is none.
QVariant anyOf(generate::Context &c, const QList<int> &keys)
{
    if (keys.isEmpty())
        return {};
    return keys[int(c.random.bounded(qsizetype(keys.size())))];
}

int generateInvoices(generate::Context &c)
{
    const QList<int> customers
        = generate::integers(*c.db, QStringLiteral("SELECT CustomerID FROM Customer"));
    const QList<int> items = generate::integers(*c.db, QStringLiteral("SELECT ItemID FROM Item"));
    const QList<int> warehouses
        = generate::integers(*c.db, QStringLiteral("SELECT WarehouseID FROM Warehse"));
    const QList<int> salesmen
        = generate::integers(*c.db, QStringLiteral("SELECT SalesmanID FROM Salesman"));
    if (customers.isEmpty() || items.isEmpty())
        return 0;
    store::Transaction tx(c.db);
    // An invoice row follows its lines, which make up its amount.
    generate::RowWriter inv(*c.db, QStringLiteral("ARInv"),
        { "ARInvoiceID", "InvoiceNo", "CustomerID", "WarehouseID", "SalesmanID", "InvoiceDate",
            "GLYear", "GLPeriod", "Printed", "Posted", "TimeInvoice", "ExchangeRate",
            "InvoiceAmount", "Owing" });
    generate::RowWriter lines(*c.db, QStringLiteral("ARInvDet"),
        { "ARInvoiceID", "Seq", "ItemID", "Quantity", "UnitPrice" });
    const int count = std::max(3, c.size / 10);
    const int year = QDate::currentDate().year();
    generate::InvoiceNumbers numbers(*c.db, QStringLiteral("ARInvCtl"));
    for (int n = 0; n < count; ++n) {
        const core::InvoiceKey key = numbers.next();
        const QVariant customer = anyOf(c, customers);
        Money total;
        const int lineCount = c.invoiceLines > 0 ? c.invoiceLines : int(c.random.bounded(1, 6));
        for (int s = 0; s < lineCount; ++s) {
            const Money price = Money::fromRaw(qint64(c.random.bounded(100, 100000)) * 100);
            const int qty = int(c.random.bounded(1, 20));
            lines.add({ key.id, s + 1, anyOf(c, items), qty, QVariant::fromValue(price) });
            total += price * qty;
        }
        const QVariant warehouse = warehouses.isEmpty() ? QVariant(1) : anyOf(c, warehouses);
        // A year of invoices, each dated in its own period.
        const int period = n % 12 + 1;
        inv.add({ key.id, key.number, customer, warehouse, anyOf(c, salesmen),
            QDate(year, period, 1 + (n / 12) % 28), year, period, false, false, false, 1.0,
            QVariant::fromValue(total), QVariant::fromValue(total) });
    }
    numbers.write();
    tx.commit();
    return count;
}

const generate::Registration invoices(QStringLiteral("invoices"), 50, &generateInvoices);

} // namespace
