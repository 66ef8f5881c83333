#pragma once
#include "core/PostingRun.h"
#include "ledger/JVPosting.h"

#include <QString>

#include <memory>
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
    QuantityOutOfRange, // a line's quantity is not a finite number or beyond maxLineQuantity
};

struct RefusedCount
{
    qint64 adjustmentId = 0;
    CountRefusal reason = CountRefusal::NotFound;

    // One line of the list shown to the user, e.g. "盘点 12: 已经登帐".
    QString text() const;
    // The refusal as a posting run lists it.
    core::PostingNote note() const;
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

// How a posting run (core::runPosting) checks and writes each count: as postStockCount() does,
// inside the run's transaction. Refusals come back as notes whose reason is a CountRefusal.
std::unique_ptr<core::DocumentPosting> stockCountPosting(store::Database &db);
// The same in the shape given: on a server (ledger::fasterShape) a batch's counts are written
// together, a group of 32 at a time (StockSets), the batch redone count by count when that fails.
// Both shapes leave the same rows.
std::unique_ptr<core::DocumentPosting> stockCountPostingAs(
    store::Database &db, ledger::PostingShape shape);

} // namespace inventory
