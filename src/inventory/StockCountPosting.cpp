/*
 * Reads a count's header and lines, checks them, and writes the posted mark, one history row per
 * line and the balance changes. postOne() does this at once for a single count, both for
 * postStockCount() and for CountPosting outside the set shape. In the set shape CountPosting only
 * checks in post() and gathers the counts, and writeCountsTogether() writes them when a group is
 * full or the batch ends. Both paths share checkCount() and countMovement(), so they refuse the
 * same counts and build the same history rows. Transactions belong to the caller, except in
 * postStockCount().
 */
#include "inventory/StockCountPosting.h"

#include "base/Gbk.h"
#include "inventory/StockMovement.h"
#include "inventory/StockMovementSets.h"
#include "store/AutoInc.h"
#include "store/Database.h"
#include "store/SqlDialect.h"
#include "store/Transaction.h"

#include <QSet>

namespace inventory {

namespace {

    // What the history keeps of a count's description.
    constexpr int descriptionBytes = 50;

    // The fields stay QVariants so that an empty one reaches the history as null instead of 0 or
    // an empty text, and so that checkCount() can tell a missing warehouse from key 0.
    struct Header
    {
        QVariant warehouseId;
        QVariant year;
        QVariant period;
        QVariant date;
        QVariant description;
        bool posted = false;
    };

    // A null item is kept as null for checkCount() to refuse. An empty quantity reads as 0, so
    // such a line still gets its history row but leaves the stock as it was.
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
        // An empty Posted reads as false here, in step with unpostedStockCountIds(), which takes
        // NULL and 0 alike.
        h.posted = st.column(0).toBool();
        h.warehouseId = st.column(1);
        h.year = st.column(2);
        h.period = st.column(3);
        h.date = st.column(4);
        // An empty description leaves the header's value null, so the history row gets NULL and
        // not an empty text.
        const QString description = st.column(5).toString();
        if (!description.isEmpty())
            h.description = gbk::cut(description, descriptionBytes);
        return h;
    }

    // The order by Seq decides which history number each line gets, since the numbers are handed
    // out in the order of this vector.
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
        // The text is built once and kept. ?3 stands both in the inserted row and in the update,
        // so three bound values are enough. A row holding 10 with a line of -3 becomes 7; a row
        // whose quantity is NULL counts as 0 and becomes -3.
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

    // A count read and checked, to be written.
    struct CheckedCount
    {
        qint64 id = 0;
        Header header;
        std::vector<Line> lines;
    };

    // Reads and checks one count: the refusal, or nothing with the count in `checked`.
    // `pending`: the count already waits to be written in this batch, so it counts as posted.
    std::optional<RefusedCount> checkCount(
        store::Database &db, qint64 id, bool pending, CheckedCount *checked)
    {
        const std::optional<Header> h = readHeader(db, id);
        if (!h)
            return refusal(id, CountRefusal::NotFound);
        // A pending count still reads as unposted in the table, so the flag is what refuses a
        // second posting of the same id before its group is written.
        if (h->posted || pending)
            return refusal(id, CountRefusal::AlreadyPosted);
        if (h->warehouseId.isNull())
            return refusal(id, CountRefusal::NoWarehouse);
        std::vector<Line> lines = readLines(db, id);
        // The lines are gone through once for items and then again for quantities, so a count with
        // both faults is refused for the missing item, whichever line comes first.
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
        *checked = { id, *h, std::move(lines) };
        return std::nullopt;
    }

    // Used by both ways of writing, so that a field added to the history row is filled the same in
    // each. The quantity keeps its sign: a line of -3 is a movement of -3.
    MovementRow countMovement(const CheckedCount &c, const Line &l, qint64 historyId)
    {
        MovementRow m;
        m.id = historyId;
        m.itemId = l.itemId;
        m.warehouseId = c.header.warehouseId;
        m.year = c.header.year;
        m.period = c.header.period;
        m.transType = stockCountType();
        m.date = c.header.date;
        m.quantity = l.quantity;
        m.description = c.header.description;
        m.adjustmentId = c.id;
        return m;
    }

    // Posts one count inside the caller's transaction; the rows written, or the refusal with
    // nothing written.
    std::optional<RefusedCount> postOne(store::Database &db, qint64 id, int *rows)
    {
        *rows = 0;
        CheckedCount c;
        // Nothing is ever pending here: each count is written before the next is read, so Posted
        // alone shows a repeated id.
        if (std::optional<RefusedCount> refused = checkCount(db, id, false, &c))
            return refused;
        {
            // The check and this update are separate statements; the caller's lock on IAdjust is
            // what keeps another copy from posting the count in between.
            store::Statement st = db.prepare(
                QStringLiteral("UPDATE IAdjust SET Posted = 1 WHERE AdjustmentID = ?"));
            st.bind(1, id);
            st.run();
        }
        // A count without lines is still marked posted. It reports 0 rows and reserves no history
        // numbers.
        if (c.lines.empty())
            return std::nullopt;
        // One reservation covers the whole count. With three lines and a first number of 101, the
        // lines get 101, 102 and 103 in Seq order.
        qint64 nextHistId = store::reserveAutoInc(db, QStringLiteral("IHist"), int(c.lines.size()));
        for (const Line &l : c.lines) {
            const MovementRow m = countMovement(c, l, nextHistId++);
            store::Statement st = db.prepare(QStringLiteral(
                "INSERT INTO IHist (IHistID, ItemID, WarehouseID, GLYear, GLPeriod, TransType, "
                "TransDate, Quantity, TransDescription, AdjustmentID) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // The values must stand in the order of the column list above, as they are bound by
            // position.
            st.bindAll({ m.id, m.itemId, m.warehouseId, m.year, m.period, m.transType, m.date,
                m.quantity, m.description, m.adjustmentId });
            st.run();
            store::Statement add = db.prepare(addQuantitySql());
            add.bindAll({ l.itemId, c.header.warehouseId, l.quantity });
            add.run();
        }
        *rows = int(c.lines.size());
        return std::nullopt;
    }

    // Writes checked counts together (StockSets), leaving the rows postOne() leaves for each in
    // turn. Throws store::Error; the caller then writes them one by one.
    void writeCountsTogether(store::Database &db, const std::vector<CheckedCount> &counts)
    {
        std::vector<qint64> keys;
        int rows = 0;
        // The rows of all counts are added up first, so that one reservation serves them all.
        // Counts of 2 and 3 lines reserve 5 numbers: from 101, the first count gets 101 and 102,
        // the second 103 to 105.
        for (const CheckedCount &c : counts) {
            keys.push_back(c.id);
            rows += int(c.lines.size());
        }
        StockSets sets(db);
        sets.readItemsOf(QStringLiteral("IAdjDet"), QStringLiteral("AdjustmentID"), keys, false);
        qint64 nextHistId = rows > 0 ? store::reserveAutoInc(db, QStringLiteral("IHist"), rows) : 0;
        for (const CheckedCount &c : counts) {
            for (const Line &l : c.lines) {
                sets.addMovement(countMovement(c, l, nextHistId++));
                // checkCount() has refused null items and warehouses, so a 0 from these
                // conversions is a stored key and not a missing one.
                sets.addToBalance(
                    l.itemId.toLongLong(), c.header.warehouseId.toLongLong(), l.quantity);
            }
        }
        sets.markPosted(QStringLiteral("IAdjust"), QStringLiteral("AdjustmentID"), std::move(keys));
        sets.write();
    }

    // Calls come as batchBegun(), post() for each count, then batchEnds(). Between them a count
    // can be checked and reported but not yet written, so a batch may be committed only after
    // batchEnds() has returned.
    class CountPosting final : public core::DocumentPosting
    {
    public:
        CountPosting(store::Database &db, ledger::PostingShape shape)
            : db_(db)
            , sets_(shape == ledger::PostingShape::Sets)
        { }

        void batchBegun() override
        {
            // A batch that failed may leave ids behind whose rows were rolled back. Unless they
            // are forgotten here, those counts would be refused as already posted when they are
            // tried again.
            pending_.clear();
            pendingIds_.clear();
        }

        bool writesTogether() const override { return sets_; }

        // With false, post() writes each count by itself even in the set shape, which is how a
        // failed batch is redone.
        void batchTogether(bool together) override { together_ = together; }

        void batchEnds() override { writePending(); }

        core::PostedDocument post(qint64 id, int) override
        {
            core::PostedDocument posted;
            if (!(sets_ && together_)) {
                if (std::optional<RefusedCount> refused = postOne(db_, id, &posted.rows))
                    return core::PostedDocument::refusal(refused->note());
                return posted;
            }
            CheckedCount c;
            if (std::optional<RefusedCount> refused
                = checkCount(db_, id, pendingIds_.contains(id), &c))
                return core::PostedDocument::refusal(refused->note());
            // The rows are reported before they are written. If the writing fails later, the error
            // comes out of the post() that fills the group or out of batchEnds(), not out of this
            // count's own call.
            posted.rows = int(c.lines.size());
            // Ids stay in the set after their group is written, until the next batch begins.
            pendingIds_.insert(id);
            pending_.push_back(std::move(c));
            // A full group is written at once, so that the batch's length counts its writing.
            if (pending_.size() >= size_t(StockSets::group))
                writePending();
            return posted;
        }

    private:
        void writePending()
        {
            if (pending_.empty())
                return;
            // The list is emptied before the writing starts, so a write that throws leaves no
            // counts behind to be written a second time.
            std::vector<CheckedCount> counts = std::move(pending_);
            pending_.clear();
            writeCountsTogether(db_, counts);
        }

        store::Database &db_;
        const bool sets_;
        bool together_ = true;
        std::vector<CheckedCount> pending_; // checked, left to batchEnds()
        QSet<qint64> pendingIds_;
    };

} // namespace

QString stockCountType()
{
    return QStringLiteral("盘点");
}

QString RefusedCount::text() const
{
    QString why;
    // Each CountRefusal has its case; a value added without one would leave the text empty after
    // the colon.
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
    // The reason travels as a plain number, so the order of CountRefusal's values is part of what
    // a note's reader relies on.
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
    // Leaving by a refusal or an exception skips commit(), so the mark, the history rows and the
    // balances stand or fall together.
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
    return stockCountPostingAs(db, ledger::fasterShape(db));
}

std::unique_ptr<core::DocumentPosting> stockCountPostingAs(
    store::Database &db, ledger::PostingShape shape)
{
    // No savepoint per count: a count that fails part way has its batch rolled back and the
    // counts before it redone, so it is never left half written, and the run saves journaling
    // every page each count touches (a savepoint per count halved the rate).
    return std::make_unique<CountPosting>(db, shape);
}

} // namespace inventory
