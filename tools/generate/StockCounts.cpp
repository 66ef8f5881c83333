// Unposted stock counts with signed lines, numbered through ItemCtl as the count editor numbers
// them.
#include "generate/Generator.h"

#include "store/Counter.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <QDate>

namespace {

int generateStockCounts(generate::Context &c)
{
    const QList<int> items = generate::integers(*c.db, QStringLiteral("SELECT ItemID FROM Item"));
    if (items.isEmpty())
        return 0;
    QList<int> warehouses
        = generate::integers(*c.db, QStringLiteral("SELECT WarehouseID FROM Warehse"));
    if (warehouses.isEmpty())
        warehouses = { 1 };
    const QVariant salesman
        = generate::firstValue(*c.db, QStringLiteral("SELECT min(SalesmanID) FROM Salesman"));
    const QVariant type = generate::firstValue(
        *c.db, QStringLiteral("SELECT min(AdjustmentTypeID) FROM IAdjustType"));
    store::Transaction tx(c.db);
    store::Table counts(c.db, "IAdjust");
    store::Table lines(c.db, "IAdjDet");
    counts.open();
    lines.open();
    const int count = std::max(3, c.size / 10);
    const int year = QDate::currentDate().year();
    for (int n = 0; n < count; ++n) {
        const qint64 id = store::takeCounter(*c.db, "ItemCtl", "NextInvAdjustmentID");
        counts.append();
        counts.fieldByName("AdjustmentID")->setAsInteger(id);
        counts.fieldByName("GLYear")->setAsInteger(year);
        // Counts spread over the year, each in the period of its date.
        const QDate date = QDate(year, 1, 1).addDays((n * 29) % 360);
        counts.fieldByName("GLPeriod")->setAsInteger(date.month());
        counts.fieldByName("AdjDate")->setAsDate(date);
        counts.fieldByName("AdjDescription")->setAsString(QStringLiteral("盘点%1").arg(n + 1));
        counts.fieldByName("WarehouseID")
            ->setAsInteger(warehouses[int(c.random.bounded(qsizetype(warehouses.size())))]);
        counts.fieldByName("SalesmanID")->setValue(salesman.isNull() ? QVariant(1) : salesman);
        counts.fieldByName("AdjustmentTypeID")->setValue(type.isNull() ? QVariant(1) : type);
        counts.fieldByName("Posted")->setAsBool(false);
        counts.post();
        const int lineCount = int(c.random.bounded(1, 6));
        for (int s = 0; s < lineCount; ++s) {
            lines.append();
            lines.fieldByName("AdjustmentID")->setAsInteger(id);
            lines.fieldByName("Seq")->setAsInteger(s + 1);
            lines.fieldByName("ItemID")->setAsInteger(
                items[int(c.random.bounded(qsizetype(items.size())))]);
            // Lost or found pieces: a signed quantity, never 0.
            const int quantity = int(c.random.bounded(1, 6));
            lines.fieldByName("Quantity")->setAsFloat(c.random.bounded(2) ? quantity : -quantity);
            lines.post();
        }
    }
    tx.commit();
    return count;
}

const generate::Registration stockCounts(QStringLiteral("counts"), 55, &generateStockCounts);

} // namespace
