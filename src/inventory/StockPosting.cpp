#include "inventory/StockPosting.h"

#include "base/Gbk.h"
#include "inventory/AverageCost.h"
#include "inventory/StockMovement.h"
#include "inventory/StockMovementSets.h"
#include "store/Database.h"
#include "store/SqlDialect.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <QSet>

#include <stdexcept>
#include <unordered_map>

namespace inventory {

const ReceiptFamily &purchaseReceipts()
{
    static const ReceiptFamily f { QStringLiteral("IReceipt"), QStringLiteral("IRecDet"),
        QStringLiteral("ReceiptID"), receiptWord(), StockDirection::In, QStringLiteral("进货单"),
        QStringLiteral("PurchaseOrderNo"), QStringLiteral("   订单: ") };
    return f;
}

const ReceiptFamily &purchaseReturns()
{
    static const ReceiptFamily f { QStringLiteral("UnIReceipt"), QStringLiteral("UnIRecDet"),
        QStringLiteral("UnReceiptID"), returnWord(), StockDirection::Out,
        QStringLiteral("进货退货单"), QStringLiteral("iReceiptNo"), QStringLiteral("   进货单: ") };
    return f;
}

namespace {

    // The stock of the items a run's lines name, as the rows hold it now: each item's balance
    // rows in the order quantityOnHand() adds them up and its average cost. An item is read at
    // its first line; after that the writes go through here and keep what is known in step, so a
    // later line of the same item reads nothing. What is known holds while the run's transaction
    // does and nothing else writes these rows (the posting's table locks see to that); a batch
    // that begins or is rolled back forgets it all.
    //
    // Held back (holdWrites), the balances and averages changed are written by writeHeld() once
    // for the batch, each with its last value, rather than at every line: an item received three
    // times in a batch has its average written once. New balance rows are made in the order their
    // lines first named them, as writing at every line makes them.
    class KnownStock
    {
    public:
        explicit KnownStock(store::Database &db)
            : db_(db)
        { }

        void forget()
        {
            items_.clear();
            heldBalances_.clear();
            heldAverages_.clear();
        }

        void holdWrites(bool hold) { hold_ = hold; }

        struct Balance
        {
            qint64 warehouseId = 0;
            bool isNull = false; // stored QtyOnHand is empty
            double quantity = 0;
            bool held = false; // changed, not written yet
        };
        struct Item
        {
            bool exists = false;
            Money average;
            Money stored; // the average the row holds
            bool held = false; // the average changed, not written yet
            std::vector<Balance> balances; // in the order the sum reads them
        };

        Item &item(qint64 itemId)
        {
            const auto found = items_.find(itemId);
            if (found != items_.end())
                return found->second;
            Item &it = items_[itemId];
            // The same search as quantityOnHand()'s sum, so the rows come in the order it adds
            // them (on SQLite by the item's index, that is in the order the rows were made).
            store::Statement balances = db_.prepare(
                QStringLiteral("SELECT WarehouseID, QtyOnHand FROM IBalance WHERE ItemID = ?"));
            balances.bind(1, itemId);
            while (balances.step()) {
                Balance b;
                b.warehouseId = balances.columnInt64(0);
                b.isNull = balances.columnIsNull(1);
                b.quantity = b.isNull ? 0.0 : balances.column(1).toDouble();
                it.balances.push_back(b);
            }
            store::Statement average
                = db_.prepare(QStringLiteral("SELECT WgtAvgCost FROM Item WHERE ItemID = ?"));
            average.bind(1, itemId);
            if (average.step()) {
                it.exists = true;
                it.average = Money::fromRaw(average.columnInt64(0));
                it.stored = it.average;
            }
            return it;
        }

        // As quantityOnHand() sums the rows: the empty ones left out, 0 when there are none.
        static double onHand(const Item &it)
        {
            double sum = 0;
            for (const Balance &b : it.balances) {
                if (!b.isNull)
                    sum += b.quantity;
            }
            return sum;
        }

        void setAverage(qint64 itemId, Item &it, Money average)
        {
            it.average = average;
            if (!hold_) {
                writeAverage(itemId, average);
                it.stored = average;
            } else if (!it.held) {
                it.held = true;
                heldAverages_.push_back(itemId);
            }
        }

        void addToBalance(qint64 itemId, Item &it, qint64 warehouseId, double delta)
        {
            if (!hold_)
                inventory::addToBalance(db_, itemId, warehouseId, delta);
            // What the upsert leaves: a new row holding the delta (made last, so summed last),
            // or the row's quantity (an empty one counting as 0) plus the delta.
            Balance *balance = nullptr;
            for (Balance &b : it.balances) {
                if (b.warehouseId == warehouseId) {
                    b.quantity = (b.isNull ? 0.0 : b.quantity) + delta;
                    b.isNull = false;
                    balance = &b;
                    break;
                }
            }
            if (!balance) {
                it.balances.push_back({ warehouseId, false, delta });
                balance = &it.balances.back();
            }
            if (hold_ && !balance->held) {
                balance->held = true;
                heldBalances_.emplace_back(itemId, warehouseId);
            }
        }

        // Writes the balances and averages held back, in the order they were first changed.
        void writeHeld()
        {
            static const QString balanceSql = store::sql::upsert(QStringLiteral("IBalance"),
                { QStringLiteral("ItemID"), QStringLiteral("WarehouseID"),
                    QStringLiteral("QtyOnHand") },
                { QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("?3") },
                { QStringLiteral("ItemID"), QStringLiteral("WarehouseID") },
                QStringLiteral("QtyOnHand = excluded.QtyOnHand"));
            for (const auto &[itemId, warehouseId] : heldBalances_) {
                for (Balance &b : items_.at(itemId).balances) {
                    if (b.warehouseId != warehouseId)
                        continue;
                    store::Statement st = db_.prepare(balanceSql);
                    st.bind(1, itemId);
                    st.bind(2, warehouseId);
                    st.bind(3, b.quantity);
                    st.run();
                    b.held = false;
                    break;
                }
            }
            heldBalances_.clear();
            for (qint64 itemId : heldAverages_) {
                Item &it = items_.at(itemId);
                if (it.average != it.stored)
                    writeAverage(itemId, it.average);
                it.stored = it.average;
                it.held = false;
            }
            heldAverages_.clear();
        }

    private:
        void writeAverage(qint64 itemId, Money average)
        {
            store::Statement update = db_.prepare(
                QStringLiteral("UPDATE Item SET WgtAvgCost = CAST(? AS BIGINT) WHERE ItemID = ?"));
            update.bind(1, qint64(average.raw()));
            update.bind(2, itemId);
            update.run();
        }

        store::Database &db_;
        std::unordered_map<qint64, Item> items_;
        bool hold_ = false;
        std::vector<std::pair<qint64, qint64>> heldBalances_; // item, warehouse
        std::vector<qint64> heldAverages_;
    };

    void postLine(KnownStock &known, store::Database &db, const StockDocument &doc,
        const StockLine &line, qint64 movementId)
    {
        const Money cost = homeUnitCost(line.unitCost, doc.exchangeRate);

        StockMovement m;
        m.itemId = line.itemId;
        m.warehouseId = doc.warehouseId;
        m.year = doc.year;
        m.period = doc.period;
        m.date = doc.date;
        m.transType = doc.word;
        m.quantity = line.quantity;
        m.unitCost = cost;
        m.description = doc.description;
        m.sourceField = doc.sourceField;
        m.sourceKey = doc.sourceKey;
        writeMovement(db, movementId, m);

        // The average sees the stock before this line, so a later line of the same item sees the
        // quantity of the earlier one.
        KnownStock::Item &item = known.item(line.itemId);
        if (item.exists) {
            const double onHand = KnownStock::onHand(item);
            const Money average = item.average;
            const std::optional<Money> next = doc.direction == StockDirection::In
                ? averageAfterReceipt(average, onHand, line.quantity, cost)
                : averageAfterReturn(average, onHand, line.quantity, cost);
            if (next && *next != average)
                known.setAverage(line.itemId, item, *next);
        }

        known.addToBalance(line.itemId, item, doc.warehouseId,
            doc.direction == StockDirection::In ? line.quantity : -line.quantity);
    }

} // namespace

void StockPosting(
    store::Database &db, const StockDocument &doc, const StockLine &line, qint64 movementId)
{
    KnownStock known(db);
    postLine(known, db, doc, line, movementId);
}

QString movementDescription(
    const ReceiptFamily &family, const QString &number, const QString &reference)
{
    QString text = family.kind + QStringLiteral(": ") + number;
    if (!reference.isEmpty())
        text += family.referenceLabel + reference;
    return text;
}

QString ReceiptNote::text(const ReceiptFamily &family) const
{
    QString why;
    switch (kind) {
    case AlreadyPosted:
        why = QStringLiteral("该单据已经被另一用户登帐");
        break;
    case NotFound:
        why = QStringLiteral("该单据已经被另一用户删除");
        break;
    case LineWithoutItem:
        why = QStringLiteral("商品编号未输入");
        break;
    case QuantityNegative:
        why = QStringLiteral("数量不能小于0");
        break;
    case AmountOverflow:
        why = QStringLiteral("金额超出范围, 无法登帐");
        break;
    case VendorMissing:
        why = QStringLiteral("供应商不存在, 按输入的单价登帐");
        break;
    case YearOutOfRange:
        why = QStringLiteral("会计年度必须在 %1 和 %2之间")
                  .arg(firstPostingYear)
                  .arg(lastPostingYear);
        break;
    case PeriodOutOfRange:
        why = QStringLiteral("月份必须在1和12之间");
        break;
    case DateMissing:
        why = QStringLiteral("日期未输入");
        break;
    case UnitCostNegative:
        why = QStringLiteral("单价不能小于0");
        break;
    case QuantityOutOfRange:
        why = QStringLiteral("数量超出范围");
        break;
    }
    return QStringLiteral("%1 %2 (%3/%4): %5")
        .arg(family.kind, number)
        .arg(period)
        .arg(year)
        .arg(why);
}

core::PostingNote ReceiptNote::note(const ReceiptFamily &family) const
{
    return { id, int(kind), text(family) };
}

namespace {

    struct Header
    {
        QString number;
        int year = 0;
        int period = 0;
        QDate date;
        QString reference;
        qint64 warehouseId = 0;
        bool posted = false;
        bool vendorFound = false;
        std::optional<double> rate;
    };

    std::optional<Header> readHeader(store::Database &db, const ReceiptFamily &f, qint64 id)
    {
        // The vendor and its currency are joined leniently: a document whose vendor is gone is
        // still posted, at its costs as entered.
        store::Statement st = db.prepare(QStringLiteral(
            "SELECT D.ReceiptNo, D.GLYear, D.GLPeriod, D.ReceiptDate, D.%1, D.WarehouseID,"
            " D.Posted, V.VendorID, C.ExchangeRate"
            " FROM %2 D LEFT JOIN Vendor V ON V.VendorID = D.VendorID"
            " LEFT JOIN Currency C ON C.CurrencyID = V.CurrencyID"
            " WHERE D.%3 = ?")
                                             .arg(f.referenceField, f.headerTable, f.keyField));
        st.bind(1, id);
        if (!st.step())
            return std::nullopt;
        Header h;
        h.number = st.column(0).toString();
        h.year = int(st.columnInt64(1));
        h.period = int(st.columnInt64(2));
        h.date = store::dateFromStorage(st.column(3).toString());
        h.reference = st.column(4).toString();
        h.warehouseId = st.columnInt64(5);
        h.posted = st.columnInt64(6) != 0;
        h.vendorFound = !st.columnIsNull(7);
        if (!st.columnIsNull(8))
            h.rate = st.column(8).toDouble();
        return h;
    }

    struct Line
    {
        bool hasItem = false;
        bool hasQuantity = false;
        StockLine stock;
    };

    std::vector<Line> readLines(store::Database &db, const ReceiptFamily &f, qint64 id)
    {
        store::Statement st = db.prepare(
            QStringLiteral("SELECT ItemID, QtyReceived, UnitCost FROM %1 WHERE %2 = ? ORDER BY Seq")
                .arg(f.lineTable, f.keyField));
        st.bind(1, id);
        std::vector<Line> lines;
        while (st.step()) {
            Line l;
            l.hasItem = !st.columnIsNull(0);
            l.hasQuantity = !st.columnIsNull(1);
            l.stock.itemId = st.columnInt64(0);
            l.stock.quantity = st.column(1).toDouble();
            l.stock.unitCost = Money::fromRaw(st.columnInt64(2));
            lines.push_back(l);
        }
        return lines;
    }

    // What the books cannot take, as the editor would have refused it (a document written
    // through the store skips the editor): the first such reason, in the order the header and
    // lines are read. An empty year or period reads as 0.
    std::optional<ReceiptNote::Kind> outOfRange(const Header &h, const std::vector<Line> &lines)
    {
        if (h.year < firstPostingYear || h.year > lastPostingYear)
            return ReceiptNote::YearOutOfRange;
        if (h.period < 1 || h.period > 12)
            return ReceiptNote::PeriodOutOfRange;
        if (!h.date.isValid())
            return ReceiptNote::DateMissing;
        for (const Line &l : lines) {
            if (l.stock.unitCost.isNegative())
                return ReceiptNote::UnitCostNegative;
            if (!isPostableQuantity(l.stock.quantity))
                return ReceiptNote::QuantityOutOfRange;
        }
        return std::nullopt;
    }

    ReceiptNote note(qint64 id, const std::optional<Header> &h, ReceiptNote::Kind kind)
    {
        ReceiptNote n;
        n.id = id;
        n.kind = kind;
        if (h) {
            n.number = h->number;
            n.year = h->year;
            n.period = h->period;
        }
        return n;
    }

    // How one document of a run ended.
    struct Outcome
    {
        std::optional<ReceiptNote> refused;
        std::optional<ReceiptNote> warning;
        int movementRows = 0;
    };

    Outcome refusal(ReceiptNote why)
    {
        Outcome o;
        o.refused = std::move(why);
        return o;
    }

    // A document read and checked, to be written.
    struct Checked
    {
        qint64 id = 0;
        Header header;
        std::vector<Line> lines;
    };

    // Reads and checks one document. A refusal comes back with nothing written; otherwise
    // `checked` holds the document (and the outcome perhaps a warning). `pending`: the document
    // is already waiting to be written in this batch, so it counts as posted.
    Outcome check(
        store::Database &db, const ReceiptFamily &f, qint64 id, bool pending, Checked *checked)
    {
        const std::optional<Header> h = readHeader(db, f, id);
        if (!h)
            return refusal(note(id, h, ReceiptNote::NotFound));
        if (h->posted || pending)
            return refusal(note(id, h, ReceiptNote::AlreadyPosted));
        std::vector<Line> lines = readLines(db, f, id);
        for (const Line &l : lines) {
            if (!l.hasItem)
                return refusal(note(id, h, ReceiptNote::LineWithoutItem));
            // A quantity below 0 would move stock the wrong way under its word; 0 is posted (a
            // movement of 0 that changes nothing on hand).
            if (!l.hasQuantity || !(l.stock.quantity >= 0))
                return refusal(note(id, h, ReceiptNote::QuantityNegative));
        }
        if (const std::optional<ReceiptNote::Kind> kind = outOfRange(*h, lines))
            return refusal(note(id, h, *kind));

        Outcome outcome;
        if (!h->vendorFound)
            outcome.warning = note(id, h, ReceiptNote::VendorMissing);
        outcome.movementRows = int(lines.size());
        *checked = { id, *h, std::move(lines) };
        return outcome;
    }

    StockDocument stockDocument(const ReceiptFamily &f, const Checked &c)
    {
        StockDocument doc;
        doc.warehouseId = c.header.warehouseId;
        doc.year = c.header.year;
        doc.period = c.header.period;
        doc.date = c.header.date;
        doc.exchangeRate = c.header.rate;
        doc.word = f.word;
        doc.direction = f.direction;
        doc.description = movementDescription(f, c.header.number, c.header.reference);
        // A return's key goes into ReceiptID too: the word tells which table it belongs to.
        doc.sourceField = QStringLiteral("ReceiptID");
        doc.sourceKey = c.id;
        return doc;
    }

    // Reads and checks one document and writes it when it passes, without a transaction of its
    // own. A refusal found by the checks writes nothing; one found while writing (an amount that
    // does not fit) comes back with `rollback` set, the writes still to be rolled back.
    Outcome postOne(
        store::Database &db, KnownStock &known, const ReceiptFamily &f, qint64 id, bool *rollback)
    {
        *rollback = false;
        Checked c;
        Outcome outcome = check(db, f, id, false, &c);
        if (outcome.refused)
            return outcome;
        {
            store::Statement st = db.prepare(QStringLiteral("UPDATE %1 SET Posted = 1 WHERE %2 = ?")
                                                 .arg(f.headerTable, f.keyField));
            st.bind(1, id);
            st.run();
        }
        if (c.lines.empty())
            return outcome;

        const StockDocument doc = stockDocument(f, c);
        try {
            qint64 movementId = reserveMovementIds(db, int(c.lines.size()));
            for (const Line &l : c.lines)
                postLine(known, db, doc, l.stock, movementId++);
        } catch (const std::overflow_error &) {
            *rollback = true;
            return refusal(note(id, c.header, ReceiptNote::AmountOverflow));
        }
        return outcome;
    }

    // Writes checked documents together (StockSets): the rows postOne() leaves for each of them
    // in turn. Throws std::overflow_error when an amount of one of them does not fit, and
    // store::Error; the caller then writes them one by one to find the document at fault.
    void writeTogether(
        store::Database &db, const ReceiptFamily &f, const std::vector<Checked> &docs)
    {
        std::vector<qint64> keys;
        int rows = 0;
        for (const Checked &c : docs) {
            keys.push_back(c.id);
            rows += int(c.lines.size());
        }
        StockSets sets(db);
        sets.readItemsOf(f.lineTable, f.keyField, keys, true);
        qint64 movementId = rows > 0 ? reserveMovementIds(db, rows) : 0;
        for (const Checked &c : docs) {
            const StockDocument doc = stockDocument(f, c);
            const QVariant date
                = doc.date.isValid() ? QVariant(store::dateToStorage(doc.date)) : QVariant();
            const QVariant description = gbk::cut(doc.description, movementDescriptionBytes);
            for (const Line &l : c.lines) {
                const StockLine &line = l.stock;
                const Money cost = homeUnitCost(line.unitCost, doc.exchangeRate);
                MovementRow m;
                m.id = movementId++;
                m.itemId = line.itemId;
                m.warehouseId = doc.warehouseId;
                m.year = doc.year;
                m.period = doc.period;
                m.transType = doc.word;
                m.date = date;
                m.quantity = line.quantity;
                m.unitCost = qint64(cost.raw());
                m.description = description;
                m.receiptId = c.id;
                sets.addMovement(std::move(m));

                if (const std::optional<Money> average = sets.average(line.itemId)) {
                    const double onHand = sets.onHand(line.itemId);
                    const std::optional<Money> next = doc.direction == StockDirection::In
                        ? averageAfterReceipt(*average, onHand, line.quantity, cost)
                        : averageAfterReturn(*average, onHand, line.quantity, cost);
                    if (next)
                        sets.setAverage(line.itemId, *next);
                }
                sets.addToBalance(line.itemId, doc.warehouseId,
                    doc.direction == StockDirection::In ? line.quantity : -line.quantity);
            }
        }
        sets.markPosted(f.headerTable, f.keyField, std::move(keys));
        sets.write();
    }

    class ReceiptPosting final : public core::DocumentPosting
    {
    public:
        ReceiptPosting(store::Database &db, const ReceiptFamily &family, ledger::PostingShape shape)
            : db_(db)
            , family_(family)
            , sets_(shape == ledger::PostingShape::Sets)
            , known_(db)
        { }

        void batchBegun() override
        {
            pending_.clear();
            pendingIds_.clear();
            known_.forget();
        }

        // Row by row, a batch begun together holds its balances and averages back to its end.
        bool writesTogether() const override { return true; }

        void batchTogether(bool together) override
        {
            together_ = together;
            known_.holdWrites(!sets_ && together);
        }

        void batchEnds() override
        {
            if (sets_)
                writePending();
            else
                known_.writeHeld();
        }

        core::PostedDocument post(qint64 id, int) override
        {
            bool rollback = false;
            Outcome outcome;
            if (sets_ && together_) {
                Checked c;
                outcome = check(db_, family_, id, pendingIds_.contains(id), &c);
                if (!outcome.refused) {
                    pendingIds_.insert(id);
                    pending_.push_back(std::move(c));
                }
            } else {
                try {
                    outcome = postOne(db_, known_, family_, id, &rollback);
                } catch (...) {
                    known_.forget(); // the document's writes are rolled back
                    throw;
                }
                if (rollback)
                    known_.forget();
            }
            if (outcome.refused)
                return core::PostedDocument::refusal(outcome.refused->note(family_), rollback);
            core::PostedDocument posted;
            posted.rows = outcome.movementRows;
            if (outcome.warning)
                posted.warning = outcome.warning->note(family_);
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
            std::vector<Checked> docs = std::move(pending_);
            pending_.clear();
            writeTogether(db_, family_, docs);
        }

        store::Database &db_;
        const ReceiptFamily &family_;
        const bool sets_;
        bool together_ = true;
        std::vector<Checked> pending_; // checked, left to batchEnds()
        QSet<qint64> pendingIds_;
        KnownStock known_; // writing document by document
    };

} // namespace

std::vector<qint64> unpostedDocuments(store::Database &db, const ReceiptFamily &family)
{
    store::Statement st = db.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE Posted = 0 OR Posted IS NULL ORDER BY %1")
            .arg(family.keyField, family.headerTable));
    std::vector<qint64> ids;
    while (st.step())
        ids.push_back(st.columnInt64(0));
    return ids;
}

std::optional<ReceiptNote> postDocument(store::Database &db, const ReceiptFamily &family, qint64 id,
    std::optional<ReceiptNote> *warning)
{
    store::Transaction tx(db);
    bool rollback = false;
    KnownStock known(db);
    Outcome outcome = postOne(db, known, family, id, &rollback);
    if (rollback)
        tx.rollback();
    else
        tx.commit();
    if (warning)
        *warning = outcome.warning;
    return outcome.refused;
}

std::unique_ptr<core::DocumentPosting> receiptPosting(
    store::Database &db, const ReceiptFamily &family)
{
    return receiptPostingAs(db, family, ledger::fasterShape(db));
}

std::unique_ptr<core::DocumentPosting> receiptPostingAs(
    store::Database &db, const ReceiptFamily &family, ledger::PostingShape shape)
{
    return std::make_unique<ReceiptPosting>(db, family, shape);
}

} // namespace inventory
