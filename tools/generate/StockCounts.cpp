// Unposted stock counts with signed lines, numbered through ItemCtl as the count editor numbers
// them.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "store/Transaction.h"

#include <QDate>

namespace {

// Writes count headers to IAdjust and their lines to IAdjDet, and returns the number of headers
// alone. Without items it returns 0 before opening a transaction or touching the counter.
int generateStockCounts(generate::Context &c)
{
    const QList<int> items = generate::integers(*c.db, QStringLiteral("SELECT ItemID FROM Item"));
    if (items.isEmpty())
        return 0;
    QList<int> warehouses
        = generate::integers(*c.db, QStringLiteral("SELECT WarehouseID FROM Warehse"));
    if (warehouses.isEmpty())
        warehouses = { 1 };
    // min() over an empty table gives NULL; the header then stores 1 instead, and likewise for the
    // adjustment type.
    const QVariant salesman
        = generate::firstValue(*c.db, QStringLiteral("SELECT min(SalesmanID) FROM Salesman"));
    const QVariant type = generate::firstValue(
        *c.db, QStringLiteral("SELECT min(AdjustmentTypeID) FROM IAdjustType"));
    store::Transaction tx(c.db);
    generate::RowWriter counts(*c.db, QStringLiteral("IAdjust"),
        { "AdjustmentID", "GLYear", "GLPeriod", "AdjDate", "AdjDescription", "WarehouseID",
            "SalesmanID", "AdjustmentTypeID", "Posted" });
    generate::RowWriter lines(
        *c.db, QStringLiteral("IAdjDet"), { "AdjustmentID", "Seq", "ItemID", "Quantity" });
    // A tenth of the size, but at least 3: size 500 gives 50 counts, size 10 gives 3.
    const int count = std::max(3, c.size / 10);
    const int year = QDate::currentDate().year();
    generate::CounterRow counter(*c.db, QStringLiteral("ItemCtl"), { "NextInvAdjustmentID" });
    for (int n = 0; n < count; ++n) {
        // 0 is the position of NextInvAdjustmentID in the counter's column list.
        const qint64 id = counter.take(0);
        // Counts spread over the year, each in the period of its date.
        const QDate date = QDate(year, 1, 1).addDays((n * 29) % 360);
        // The day offset stays within 0 to 359, so the date never leaves the year and its month
        // can serve as the period: n = 13 gives 377 % 360 = 17, January 18.
        counts.add({ id, year, date.month(), date, QStringLiteral("盘点%1").arg(n + 1),
            warehouses[int(c.random.bounded(qsizetype(warehouses.size())))],
            salesman.isNull() ? QVariant(1) : salesman, type.isNull() ? QVariant(1) : type,
            false });
        // The upper bound is exclusive, so a count has one to five lines.
        const int lineCount = int(c.random.bounded(1, 6));
        for (int s = 0; s < lineCount; ++s) {
            // Drawn independently for each line, so an item may recur within a count; Seq tells
            // the lines apart.
            const int item = items[int(c.random.bounded(qsizetype(items.size())))];
            // Lost or found pieces: a signed quantity, never 0.
            const int quantity = int(c.random.bounded(1, 6));
            // A separate draw decides the sign. The random source is shared, so adding or
            // reordering draws changes the rows generated after it.
            lines.add({ id, s + 1, item, c.random.bounded(2) ? quantity : -quantity });
        }
    }
    // Before the commit, so the advanced counter is stored together with the counts that used its
    // numbers.
    counter.write();
    tx.commit();
    return count;
}

const generate::Registration stockCounts(QStringLiteral("counts"), 55, &generateStockCounts);

} // namespace
