// Purchase receipts and purchase returns of the generated vendors, numbered as their editors
// number them; the returns send back part of what was received.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "inventory/ReceiptNumbering.h"
#include "store/Transaction.h"

#include <QDate>

namespace {

// Documents of one family: `count` headers with 1 to 5 lines each.
int writeDocuments(generate::Context &c, const QString &header, const QString &lineTable,
    const QString &key, const QString &reference, int count, bool returns)
{
    const QList<int> vendors
        = generate::integers(*c.db, QStringLiteral("SELECT VendorID FROM Vendor"));
    const QList<int> items
        = generate::integers(*c.db, QStringLiteral("SELECT ItemID FROM Item ORDER BY ItemID"));
    const QList<int> warehouses
        = generate::integers(*c.db, QStringLiteral("SELECT WarehouseID FROM Warehse"));
    // Nothing is written when a list is empty; pick() relies on this, since it indexes into the
    // list.
    if (vendors.isEmpty() || items.isEmpty() || warehouses.isEmpty())
        return 0;
    const auto pick = [&](const QList<int> &from) {
        return from[int(c.random.bounded(qsizetype(from.size())))];
    };
    store::Transaction tx(c.db);
    generate::RowWriter doc(*c.db, header,
        { key, "ReceiptNo", "GLYear", "GLPeriod", "ReceiptDate", "VendorID", "WarehouseID",
            "Posted", reference });
    generate::RowWriter lines(
        *c.db, lineTable, { key, "Seq", "ItemID", "QtyReceived", "UnitCost" });
    // Receipts and returns share these counters, so the ids of the two families do not overlap.
    // The values live in memory until numbers.write(), which must come before the commit for the
    // next run to go on from here.
    generate::ReceiptNumbers numbers(*c.db);
    const int year = QDate::currentDate().year();
    for (int n = 0; n < count; ++n) {
        const inventory::ReceiptKey k = numbers.next();
        // The draws in the order the fields were always filled: the same seed writes the same
        // documents.
        const int vendor = pick(vendors);
        const int warehouse = pick(warehouses);
        // Period and date use the same month, and the day stops at 28 so that it exists in
        // February: n = 13 gives period 2 and 14 February, n = 30 gives period 7 and 3 July.
        doc.add({ k.receiptId, k.receiptNo, year, n % 12 + 1, QDate(year, n % 12 + 1, 1 + n % 28),
            vendor, warehouse, false,
            n % 3 == 0 ? QVariant(QStringLiteral("PO%1").arg(n + 1)) : QVariant() });
        // The upper bound is excluded, so there are 1 to 5 lines. Quantities likewise run from 1
        // to 3 for returns and from 5 to 99 for receipts, which keeps a return line smaller than a
        // receipt line.
        const int lineCount = int(c.random.bounded(1, 6));
        for (int s = 0; s < lineCount; ++s) {
            const int item = pick(items);
            const int quantity = returns ? c.random.bounded(1, 4) : c.random.bounded(5, 100);
            // The draw is in cents and a raw unit is a hundredth of a cent, so 100 becomes 1.00
            // and 59999 becomes 599.99.
            const Money cost = Money::fromRaw(qint64(c.random.bounded(100, 60000)) * 100);
            lines.add({ k.receiptId, s + 1, item, quantity, QVariant::fromValue(cost) });
        }
    }
    numbers.write();
    tx.commit();
    return count;
}

int generateReceipts(generate::Context &c)
{
    return writeDocuments(c, QStringLiteral("IReceipt"), QStringLiteral("IRecDet"),
        QStringLiteral("ReceiptID"), QStringLiteral("PurchaseOrderNo"), c.size, false);
}

int generateReturns(generate::Context &c)
{
    // One return for ten receipts, and at least one: size 200 gives 20, size 5 gives 1.
    return writeDocuments(c, QStringLiteral("UnIReceipt"), QStringLiteral("UnIRecDet"),
        QStringLiteral("UnReceiptID"), QStringLiteral("iReceiptNo"), std::max(1, c.size / 10),
        true);
}

const generate::Registration receipts(QStringLiteral("receipts"), 54, &generateReceipts);
const generate::Registration returns(QStringLiteral("returns"), 56, &generateReturns);

} // namespace
