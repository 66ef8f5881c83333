#include "inventory/StockCountPosting.h"

#include "base/Gbk.h"
#include "inventory/StockMovement.h"
#include "store/AutoInc.h"
#include "store/Database.h"
#include "store/SqlDialect.h"
#include "store/Transaction.h"

namespace inventory {

namespace {

    // What the history keeps of a count's description.
    constexpr int descriptionBytes = 50;

    struct Header
    {
        QVariant warehouseId;
        QVariant year;
        QVariant period;
        QVariant date;
        QVariant description;
        bool posted = false;
    };

    struct Line
    {
        QVariant itemId;
        double quantity = 0;
    };

    std::optional<Header> readHeader(store::Database &db, qint64 id)
    {
        store::Statement st = db.prepare(
            QStringLiteral("SELECT Posted, WarehouseID, GLYear, GLPeriod, AdjDate, AdjDescription "
                           "FROM IAdjust WHERE AdjustmentID = ?"));
        st.bind(1, id);
        if (!st.step())
            return std::nullopt;
        Header h;
        h.posted = st.column(0).toBool();
        h.warehouseId = st.column(1);
        h.year = st.column(2);
        h.period = st.column(3);
        h.date = st.column(4);
        const QString description = st.column(5).toString();
        if (!description.isEmpty())
            h.description = gbk::cut(description, descriptionBytes);
        return h;
    }

    std::vector<Line> readLines(store::Database &db, qint64 id)
    {
        store::Statement st = db.prepare(QStringLiteral(
            "SELECT ItemID, Quantity FROM IAdjDet WHERE AdjustmentID = ? ORDER BY Seq"));
        st.bind(1, id);
        std::vector<Line> lines;
        while (st.step())
            lines.push_back({ st.column(0), st.column(1).toDouble() });
        return lines;
    }

    const QString &addQuantitySql()
    {
        static const QString sql = store::sql::upsert(QStringLiteral("IBalance"),
            { QStringLiteral("ItemID"), QStringLiteral("WarehouseID"),
                QStringLiteral("QtyOnHand") },
            { QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("?3") },
            { QStringLiteral("ItemID"), QStringLiteral("WarehouseID") },
            QStringLiteral("QtyOnHand = coalesce(IBalance.QtyOnHand, 0) + ?3"));
        return sql;
    }

    RefusedCount refusal(qint64 id, CountRefusal reason)
    {
        return { id, reason };
    }

    // Posts one count inside the caller's transaction; the rows written, or the refusal with
    // nothing written.
    std::optional<RefusedCount> postOne(store::Database &db, qint64 id, int *rows)
    {
        *rows = 0;
        const std::optional<Header> h = readHeader(db, id);
        if (!h)
            return refusal(id, CountRefusal::NotFound);
        if (h->posted)
            return refusal(id, CountRefusal::AlreadyPosted);
        if (h->warehouseId.isNull())
            return refusal(id, CountRefusal::NoWarehouse);
        const std::vector<Line> lines = readLines(db, id);
        for (const Line &l : lines) {
            if (l.itemId.isNull())
                return refusal(id, CountRefusal::LineWithoutItem);
        }
        // Refused before anything is written: an infinite or huge line would leave the balance
        // infinite (or empty, +inf meeting -inf) on SQLite and fail the whole run on a server.
        for (const Line &l : lines) {
            if (!isPostableQuantity(l.quantity))
                return refusal(id, CountRefusal::QuantityOutOfRange);
        }
        {
            store::Statement st = db.prepare(
                QStringLiteral("UPDATE IAdjust SET Posted = 1 WHERE AdjustmentID = ?"));
            st.bind(1, id);
            st.run();
        }
        if (lines.empty())
            return std::nullopt;
        qint64 nextHistId = store::reserveAutoInc(db, QStringLiteral("IHist"), int(lines.size()));
        const QVariant type(stockCountType());
        for (const Line &l : lines) {
            store::Statement st = db.prepare(QStringLiteral(
                "INSERT INTO IHist (IHistID, ItemID, WarehouseID, GLYear, GLPeriod, TransType, "
                "TransDate, Quantity, TransDescription, AdjustmentID) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            st.bindAll({ nextHistId++, l.itemId, h->warehouseId, h->year, h->period, type, h->date,
                l.quantity, h->description, id });
            st.run();
            store::Statement add = db.prepare(addQuantitySql());
            add.bindAll({ l.itemId, h->warehouseId, l.quantity });
            add.run();
        }
        *rows = int(lines.size());
        return std::nullopt;
    }

} // namespace

QString stockCountType()
{
    return QStringLiteral("盘点");
}

QString RefusedCount::text() const
{
    QString why;
    switch (reason) {
    case CountRefusal::AlreadyPosted:
        why = QStringLiteral("已经登帐");
        break;
    case CountRefusal::NotFound:
        why = QStringLiteral("已经被删除");
        break;
    case CountRefusal::NoWarehouse:
        why = QStringLiteral("仓库门市不存在");
        break;
    case CountRefusal::LineWithoutItem:
        why = QStringLiteral("商品编号未输入");
        break;
    case CountRefusal::QuantityOutOfRange:
        why = QStringLiteral("数量超出范围");
        break;
    }
    return QStringLiteral("盘点 %1: %2").arg(adjustmentId).arg(why);
}

core::PostingNote RefusedCount::note() const
{
    return { adjustmentId, int(reason), text() };
}

std::vector<qint64> unpostedStockCountIds(store::Database &db)
{
    store::Statement st = db.prepare(
        QStringLiteral("SELECT AdjustmentID FROM IAdjust WHERE Posted IS NULL OR Posted = 0 "
                       "ORDER BY AdjustmentID"));
    std::vector<qint64> ids;
    while (st.step())
        ids.push_back(st.columnInt64(0));
    return ids;
}

std::optional<RefusedCount> postStockCount(store::Database &db, qint64 adjustmentId)
{
    store::Transaction tx(db);
    int rows = 0;
    std::optional<RefusedCount> refused = postOne(db, adjustmentId, &rows);
    if (refused)
        return refused; // nothing was written; the guard rolls back
    tx.commit();
    return std::nullopt;
}

std::unique_ptr<core::DocumentPosting> stockCountPosting(store::Database &db)
{
    // No savepoint per count: a count that fails part way has its batch rolled back and the
    // counts before it redone, so it is never left half written, and the run saves journaling
    // every page each count touches (a savepoint per count halved the rate).
    return core::postingBy(db, [](store::Database &db, qint64 id) {
        core::PostedDocument posted;
        if (std::optional<RefusedCount> refused = postOne(db, id, &posted.rows))
            return core::PostedDocument::refusal(refused->note());
        return posted;
    });
}

} // namespace inventory
