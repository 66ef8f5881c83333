#pragma once
#include "store/Error.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace store {
class Database;
}

// Posting stock counts (IAdjust with their lines IAdjDet) into the stock history (IHist) and the
// stock on hand (IBalance).
//
// A count is posted whole or not at all: it is never marked posted without all its movement rows
// and balance changes, nor the other way round. Every line moves stock by its signed quantity,
// whatever its item's type; no cost changes and no voucher is written. The table locks between
// copies (IAdjust, then IBalance) are the caller's: these routines only write.
namespace inventory {

// The movement word of a count's history rows.
QString stockCountType(); // "盘点"

// Why a count was left unposted.
enum class CountRefusal {
    AlreadyPosted, // posted meanwhile (by another copy of the program)
    NotFound, // deleted meanwhile
    NoWarehouse, // no warehouse: its stock would belong nowhere
    LineWithoutItem, // a line names no item
};

struct RefusedCount
{
    qint64 adjustmentId = 0;
    CountRefusal reason = CountRefusal::NotFound;

    // One line of the list shown to the user, e.g. "盘点 12: 已经登帐".
    QString text() const;
};

// The counts a posting run takes: every count not posted (an empty Posted counts as not
// posted), by AdjustmentID.
std::vector<qint64> unpostedStockCountIds(store::Database &db);

// Posts the count `adjustmentId` in one transaction (a savepoint when the caller has one open):
// marks it posted, writes one "盘点" history row per line in Seq order (the line's quantity with
// its sign, the count's warehouse, period, date and first 50 bytes of its description) and adds
// each line's quantity to the IBalance row of its item and the count's warehouse, inserting the
// row when it is missing. Returns the refusal when the count is not posted (nothing written);
// throws store::Error with nothing written.
std::optional<RefusedCount> postStockCount(store::Database &db, qint64 adjustmentId);

struct CountPostingResult
{
    int posted = 0;
    int historyRows = 0;
    std::vector<RefusedCount> refused;
    // A store error that stopped the run: the counts before it stay posted, the one it met
    // (`failedId`) is untouched and the ones after it were not tried.
    std::optional<store::Error> error;
    qint64 failedId = 0;
};

// Posts `ids` in this order, committed in batches of about 100 ms (store::runInBatches): a
// failure part way rolls its batch back and redoes the counts before it, and a kill loses only
// the batch under way, so the run leaves whole counts posted and never half of one. Refused
// counts are listed and the run goes on. Throws nothing.
CountPostingResult postStockCounts(store::Database &db, const std::vector<qint64> &ids,
    const std::function<void(int done)> &progress = {});

} // namespace inventory
