/*
 * Keeps the stock rows of a group of documents in memory while their lines are worked through,
 * then writes the end values in statements of 32 rows. readItemsOf() has to come first, since the
 * reads and changes that follow work on its maps and not on the database. Each change notes its
 * row in an order list, and write() takes from those lists which balances and averages to send.
 * Every statement has a fixed number of places, so its text does not depend on how many rows are
 * left; spare places are bound null and the SQL passes over them.
 */
#include "inventory/StockMovementSets.h"

#include "store/Database.h"
#include "store/QueuedWrites.h"

#include <QStringList>

namespace inventory {

namespace {

    // `group` rows of bound places, each cast to its column's type so that a server knows the
    // type of a place that is bound null.
    QString setValueRows(const QStringList &types, int firstPlace = 1)
    {
        // Places are numbered straight through the rows: with three types, row 0 takes ?1 to ?3,
        // row 1 takes ?4 to ?6 and the last row ends at ?96. The binding loops compute the same
        // numbers as i * (number of types) + 1, so the order of `types` must match the order they
        // bind in.
        QStringList rows;
        int n = firstPlace;
        for (int i = 0; i < StockSets::group; ++i) {
            QStringList row;
            for (const QString &type : types)
                row << QStringLiteral("CAST(?%1 AS %2)").arg(n++).arg(type);
            rows << u'(' + row.join(QLatin1String(", ")) + u')';
        }
        return rows.join(QLatin1String(", "));
    }

    // For use inside IN (...): a place bound null equals no key, so a short group needs no other
    // text.
    QString setKeyPlaces()
    {
        QStringList places;
        for (int i = 1; i <= StockSets::group; ++i)
            places << QStringLiteral("CAST(?%1 AS BIGINT)").arg(i);
        return places.join(QLatin1String(", "));
    }

    // Column types of the places.
    const QString setBigint = QStringLiteral("BIGINT");
    // Used for quantities only; unit costs and averages travel as raw integers under BIGINT.
    const QString setReal = QStringLiteral("DOUBLE PRECISION");
    const QString setText = QStringLiteral("TEXT");

} // namespace

StockSets::StockSets(store::Database &db)
    : db_(db)
{ }

void StockSets::readItemsOf(const QString &lineTable, const QString &keyField,
    const std::vector<qint64> &keys, bool averages)
{
    // The table and field names come from the postings' own descriptions, never from a user.
    const QString items = QStringLiteral("SELECT ItemID FROM %1 WHERE %2 IN (%3)")
                              .arg(lineTable, keyField, setKeyPlaces());
    // In the order the per-line reading sums them (SQLite reads an item's rows by warehouse).
    const QString balanceSql = QStringLiteral("SELECT ItemID, WarehouseID, QtyOnHand FROM IBalance"
                                              " WHERE ItemID IN (%1) ORDER BY ItemID, WarehouseID")
                                   .arg(items);
    const QString averageSql
        = QStringLiteral("SELECT ItemID, WgtAvgCost FROM Item WHERE ItemID IN (%1)").arg(items);
    // With 40 keys the first pass binds keys 0 to 31, the second keys 32 to 39 and 24 nulls. With
    // no keys nothing is read.
    for (size_t from = 0; from < keys.size(); from += group) {
        const auto bindKeys = [&](store::Statement &st) {
            for (int i = 0; i < group; ++i) {
                const size_t k = from + size_t(i);
                st.bind(i + 1, k < keys.size() ? QVariant(keys[k]) : QVariant());
            }
        };
        store::Statement st = db_.prepare(balanceSql);
        bindKeys(st);
        while (st.step()) {
            Balance &b = balances_[st.columnInt64(0)][st.columnInt64(1)];
            if (b.exists)
                continue; // read by an earlier group of keys, and perhaps changed since
            // Set before any line is worked, so a row counts as stored even when its quantity is
            // empty.
            b.exists = true;
            b.isNull = st.columnIsNull(2);
            b.quantity = b.isNull ? 0.0 : st.column(2).toDouble();
        }
        if (!averages)
            continue;
        store::Statement av = db_.prepare(averageSql);
        bindKeys(av);
        while (av.step()) {
            const qint64 item = av.columnInt64(0);
            // An item named again by a later group of keys keeps its first entry; reading it anew
            // would discard an average set in the meantime.
            if (averages_.count(item))
                continue;
            const Money held = Money::fromRaw(av.columnInt64(1));
            // Both start equal, which is how setAverage() and writeAverages() recognise an item
            // with nothing to write.
            averages_[item] = { held, held };
        }
    }
}

// The inner map runs by warehouse number, which fixes the order of the additions and with it the
// rounding of the sum. Rows of 5, empty and 3 give 8; an item with no rows gives 0.
double StockSets::onHand(qint64 itemId) const
{
    const auto it = balances_.find(itemId);
    if (it == balances_.end())
        return 0;
    bool any = false;
    double sum = 0;
    for (const auto &[warehouse, b] : it->second) {
        if (!b.exists || b.isNull)
            continue;
        sum = any ? sum + b.quantity : b.quantity;
        any = true;
    }
    return sum;
}

// Also empty for an item whose averages were not asked for in readItemsOf().
std::optional<Money> StockSets::average(qint64 itemId) const
{
    const auto it = averages_.find(itemId);
    if (it == averages_.end())
        return std::nullopt;
    return it->second.now;
}

void StockSets::setAverage(qint64 itemId, Money average)
{
    // The index makes an entry for an item that was not read, and its `held` is then no stored
    // cost; call this only for items average() knows.
    Average &a = averages_[itemId];
    if (a.now == average)
        return;
    // Example: held 100, set to 120 (listed), back to 100, then to 130 (listed again, as `now` had
    // returned to `held`).
    if (a.now == a.held)
        averageOrder_.push_back(itemId); // may come twice: written once with its last value
    a.now = average;
}

void StockSets::addToBalance(qint64 itemId, qint64 warehouseId, double delta)
{
    Balance &b = balances_[itemId][warehouseId];
    // A missing row is made holding the delta; a row held adds it to what it holds (an empty
    // quantity counting as 0).
    b.quantity = b.exists ? (b.isNull ? 0.0 : b.quantity) + delta : delta;
    // From here a later line of the same item sees the row in onHand(), before anything is
    // written.
    b.exists = true;
    b.isNull = false;
    if (!b.changed)
        balanceOrder_.emplace_back(itemId, warehouseId);
    b.changed = true;
}

void StockSets::addMovement(MovementRow row)
{
    movements_.push_back(std::move(row));
}

// Holds one table and one list of keys; a second call replaces the first.
void StockSets::markPosted(
    const QString &headerTable, const QString &keyField, std::vector<qint64> keys)
{
    postedTable_ = headerTable;
    postedKey_ = keyField;
    posted_ = std::move(keys);
}

// Movements, keys and the list of balances stay in the object afterwards, so a second call would
// insert the same movements again: one object serves one write.
void StockSets::write()
{
    store::QueuedWrites queued(db_);
    writePosted();
    writeMovements();
    writeBalances();
    writeAverages();
    queued.flush();
}

void StockSets::writePosted()
{
    // Built at each call, unlike the static texts below, because the table and key field vary with
    // the documents.
    const QString sql = QStringLiteral("UPDATE %1 SET Posted = 1 WHERE %2 IN (%3)")
                            .arg(postedTable_, postedKey_, setKeyPlaces());
    for (size_t from = 0; from < posted_.size(); from += group) {
        store::Statement st = db_.prepare(sql);
        for (int i = 0; i < group; ++i) {
            const size_t k = from + size_t(i);
            st.bind(i + 1, k < posted_.size() ? QVariant(posted_[k]) : QVariant());
        }
        st.run();
    }
}

void StockSets::writeMovements()
{
    // The padding rows are all null and drop out at c1 IS NOT NULL, so every real movement needs
    // an id. A full statement binds 12 * 32 = 384 places.
    static const QString sql
        = QStringLiteral(
            "WITH v (c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12) AS (VALUES %1)"
            " INSERT INTO IHist (IHistID, ItemID, WarehouseID, GLYear, GLPeriod, TransType,"
            " TransDate, Quantity, UnitCost, TransDescription, ReceiptID, AdjustmentID)"
            " SELECT c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12 FROM v WHERE c1 IS NOT NULL")
              .arg(setValueRows({ setBigint, setBigint, setBigint, setBigint, setBigint, setText,
                  setText, setReal, setBigint, setText, setBigint, setBigint }));
    constexpr int fields = 12;
    for (size_t from = 0; from < movements_.size(); from += group) {
        store::Statement st = db_.prepare(sql);
        for (int i = 0; i < group; ++i) {
            const size_t k = from + size_t(i);
            // First place of row i: 1 for row 0, 13 for row 1.
            const int at = i * fields + 1;
            if (k >= movements_.size()) {
                for (int f = 0; f < fields; ++f)
                    st.bind(at + f, QVariant());
                continue;
            }
            const MovementRow &m = movements_[k];
            // Must stay in the order of the INSERT's column list, since values reach their columns
            // by position alone.
            const QVariant values[fields]
                = { m.id, m.itemId, m.warehouseId, m.year, m.period, m.transType, m.date,
                      m.quantity, m.unitCost, m.description, m.receiptId, m.adjustmentId };
            for (int f = 0; f < fields; ++f)
                st.bind(at + f, values[f]);
        }
        st.run();
    }
}

void StockSets::writeBalances()
{
    // Stores the total, not a delta, so it overwrites whatever the row holds; that is right only
    // while nothing else changes the row after the read. A pair may come once per statement, as a
    // server can refuse to update one row twice in a conflict clause; the `changed` flag sees to
    // that.
    static const QString sql
        = QStringLiteral("WITH v (i, w, q) AS (VALUES %1)"
                         " INSERT INTO IBalance (ItemID, WarehouseID, QtyOnHand)"
                         " SELECT i, w, q FROM v WHERE i IS NOT NULL"
                         " ON CONFLICT (ItemID, WarehouseID) DO UPDATE SET QtyOnHand = "
                         "excluded.QtyOnHand")
              .arg(setValueRows({ setBigint, setBigint, setReal }));
    for (size_t from = 0; from < balanceOrder_.size(); from += group) {
        store::Statement st = db_.prepare(sql);
        for (int i = 0; i < group; ++i) {
            const size_t k = from + size_t(i);
            const int at = i * 3 + 1;
            if (k >= balanceOrder_.size()) {
                for (int f = 0; f < 3; ++f)
                    st.bind(at + f, QVariant());
                continue;
            }
            const auto [item, warehouse] = balanceOrder_[k];
            st.bind(at, item);
            st.bind(at + 1, warehouse);
            // Read only now, so that a balance changed by several lines is written once with its
            // last value.
            st.bind(at + 2, balances_[item][warehouse].quantity);
        }
        st.run();
    }
}

void StockSets::writeAverages()
{
    // Gathered before the statements are filled, so that items back at their stored average take
    // up no rows.
    std::vector<std::pair<qint64, Money>> changed;
    for (qint64 item : averageOrder_) {
        Average &a = averages_[item];
        if (a.now == a.held)
            continue;
        changed.emplace_back(item, a.now);
        a.held = a.now; // written: a second mention of the item passes
    }
    // The subquery must find one row per item, hence the list without repeats. Without the outer
    // WHERE, every item not in v would have its average set to null.
    static const QString sql
        = QStringLiteral("WITH v (i, c) AS (VALUES %1) UPDATE Item SET WgtAvgCost ="
                         " (SELECT c FROM v WHERE v.i = Item.ItemID)"
                         " WHERE ItemID IN (SELECT i FROM v WHERE i IS NOT NULL)")
              .arg(setValueRows({ setBigint, setBigint }));
    for (size_t from = 0; from < changed.size(); from += group) {
        store::Statement st = db_.prepare(sql);
        for (int i = 0; i < group; ++i) {
            const size_t k = from + size_t(i);
            const int at = i * 2 + 1;
            st.bind(at, k < changed.size() ? QVariant(changed[k].first) : QVariant());
            // The raw integer, the form readItemsOf() takes back through Money::fromRaw().
            st.bind(at + 1,
                k < changed.size() ? QVariant(qint64(changed[k].second.raw())) : QVariant());
        }
        st.run();
    }
}

} // namespace inventory
