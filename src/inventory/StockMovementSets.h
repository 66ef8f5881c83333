#pragma once
#include "base/Money.h"

#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace store {
class Database;
}

// The stock rows of a group of documents written together, for a posting on a server where every
// statement is a round trip: the movement rows (IHist) of the whole group in a few inserts, each
// changed quantity on hand (IBalance) and average cost (Item.WgtAvgCost) in one statement per 32
// rows. The rows are those the per-line writing of StockMovement.h leaves: the group's postings
// work on what this class read before them (the balances of their items in every warehouse, the
// items' averages) and change it line by line as that writing would, and the final values are
// written at the end. The caller holds the table locks of the posting (IBalance and Item), so
// nothing else changes these rows between the read and the write.
//
// Writes inside the caller's transaction; on a server they are queued and sent together.
namespace inventory {

// One IHist row as the per-line writing binds it (null: not written).
struct MovementRow
{
    qint64 id = 0; // IHistID, from reserveMovementIds()
    QVariant itemId, warehouseId, year, period, transType, date, quantity, unitCost, description;
    QVariant receiptId, adjustmentId; // the source document's key
};

class StockSets
{
public:
    // Rows per statement; places not used are bound null.
    static constexpr int group = 32;

    explicit StockSets(store::Database &db);

    // Reads the balance rows (every warehouse) of the items the lines of the documents `keys`
    // name (`keyField` of `lineTable`) and, with `averages`, the items' average costs. Throws
    // store::Error.
    void readItemsOf(const QString &lineTable, const QString &keyField,
        const std::vector<qint64> &keys, bool averages);

    // The item's quantity on hand in all warehouses together, as quantityOnHand() would read it
    // now.
    double onHand(qint64 itemId) const;
    // The item's average cost now; nothing when there is no such item.
    std::optional<Money> average(qint64 itemId) const;
    void setAverage(qint64 itemId, Money average);
    // As addToBalance() changes the row (or makes it with `delta`).
    void addToBalance(qint64 itemId, qint64 warehouseId, double delta);
    void addMovement(MovementRow row);
    // Marks the documents `keys` of `headerTable` posted.
    void markPosted(const QString &headerTable, const QString &keyField, std::vector<qint64> keys);

    // Marks the documents posted and writes the movements, then every balance and average changed.
    // Throws store::Error (on a server when the writes are sent, at the latest when the caller's
    // transaction commits).
    void write();

private:
    struct Balance
    {
        bool exists = false; // a row is (or will be) stored
        bool isNull = false; // stored QtyOnHand is empty
        double quantity = 0;
        bool changed = false;
    };
    struct Average
    {
        Money held; // as read
        Money now;
    };

    void writePosted();
    void writeMovements();
    void writeBalances();
    void writeAverages();

    store::Database &db_;
    std::map<qint64, std::map<qint64, Balance>> balances_; // item, warehouse
    std::vector<std::pair<qint64, qint64>> balanceOrder_; // changed, in order first changed
    std::map<qint64, Average> averages_;
    std::vector<qint64> averageOrder_; // changed, in order first changed
    std::vector<MovementRow> movements_;
    QString postedTable_, postedKey_;
    std::vector<qint64> posted_;
};

} // namespace inventory
