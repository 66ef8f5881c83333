#pragma once
#include "base/Money.h"
#include "core/PostingRun.h"
#include "ledger/JVPosting.h"
#include "store/Error.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace store {
class Database;
}

// Posting purchase receipts (IReceipt/IRecDet) and purchase returns (UnIReceipt/UnIRecDet) into
// the stock: for every line a movement row, the item's moving average cost (AverageCost.h) and
// the quantity on hand of the document's warehouse; the document is marked posted.
//
// Each document is posted whole or not at all: a run commits in batches (store::runInBatches)
// in which a failed document is rolled back with everything it wrote, so a failure or a kill
// leaves whole documents posted and never half of one. The table locks between copies of the
// program are the caller's (the posting dialogs take them); these routines only write.
namespace inventory {

enum class StockDirection { In, Out };

// What one family of stock documents posts with.
struct ReceiptFamily
{
    QString headerTable; // "IReceipt"
    QString lineTable; // "IRecDet"
    QString keyField; // "ReceiptID": the document's key in both tables
    QString word; // the movement word, "进货"
    StockDirection direction = StockDirection::In;
    QString kind; // "进货单": the movement description and the lists of refusals name it
    QString referenceField; // "PurchaseOrderNo": added to the description when not empty
    QString referenceLabel; // "   订单: "
};

const ReceiptFamily &purchaseReceipts();
const ReceiptFamily &purchaseReturns();

// The stock step of one document line (the per-line routine every stock document shares):
// writes the movement row `movementId`, recomputes the item's average cost from its quantity on
// hand in all warehouses before the line (an item that no longer exists keeps no average: the
// step is skipped) and moves the line's quantity into or out of the warehouse's balance.
struct StockDocument
{
    qint64 warehouseId = 0;
    int year = 0;
    int period = 0;
    QDate date;
    std::optional<double> exchangeRate; // the vendor currency's rate; nothing: home currency
    QString word;
    StockDirection direction = StockDirection::In;
    QString description;
    QString sourceField; // IHist's field for the document's key ("ReceiptID")
    qint64 sourceKey = 0;
};
struct StockLine
{
    qint64 itemId = 0;
    double quantity = 0;
    Money unitCost; // in the vendor's currency
};
// Throws std::overflow_error (an amount that does not fit) and store::Error, with the caller's
// transaction to be rolled back.
void StockPosting(
    store::Database &db, const StockDocument &doc, const StockLine &line, qint64 movementId);

// The description of a document's movements: "进货单: 1001", with "   订单: PO-7" when the
// reference is not empty (cut to 50 bytes when stored).
QString movementDescription(
    const ReceiptFamily &family, const QString &number, const QString &reference);

// Why a document was left unposted, or what its posting warns of.
struct ReceiptNote
{
    enum Kind {
        AlreadyPosted, // posted meanwhile (by another copy of the program)
        NotFound, // deleted meanwhile
        LineWithoutItem, // a line names no item
        QuantityNegative, // a line's quantity is empty or below 0
        AmountOverflow, // a cost or a value does not fit in an amount
        VendorMissing, // a warning: posted at the costs as entered, its vendor being gone
        YearOutOfRange, // the year is empty or outside firstPostingYear..lastPostingYear
        PeriodOutOfRange, // the period is empty or not 1 to 12
        DateMissing, // no date (or none that reads as one)
        UnitCostNegative, // a line's unit cost is below 0
        QuantityOutOfRange, // a line's quantity is not a finite number or beyond maxLineQuantity
    };
    qint64 id = 0;
    QString number;
    int year = 0;
    int period = 0;
    Kind kind = NotFound;

    // One line of the list shown to the user: "进货单 1001 (3/2024): 数量不能小于0".
    QString text(const ReceiptFamily &family) const;
    // The note as a posting run lists it.
    core::PostingNote note(const ReceiptFamily &family) const;
};

// The years a document may be posted in, as the company's fiscal year allows them.
inline constexpr int firstPostingYear = 1989;
inline constexpr int lastPostingYear = 2050;

// Every document of the family not posted (an empty Posted counts as not posted), by key. A
// document whose vendor was deleted is among them: it is posted at its costs as entered and
// named in the warnings, rather than waiting unseen for ever.
std::vector<qint64> unpostedDocuments(store::Database &db, const ReceiptFamily &family);

// Posts the document `id` in one transaction (a savepoint inside the caller's). Returns the
// refusal when it is left unposted (nothing written then); a warning goes to `warning`.
// Throws store::Error with nothing written.
std::optional<ReceiptNote> postDocument(store::Database &db, const ReceiptFamily &family, qint64 id,
    std::optional<ReceiptNote> *warning = nullptr);

// How a posting run (core::runPosting) checks and writes each document of `family`: as
// postDocument() does, inside the run's transaction. Refusals and warnings come back as notes
// whose reason is a ReceiptNote::Kind.
std::unique_ptr<core::DocumentPosting> receiptPosting(
    store::Database &db, const ReceiptFamily &family);
// The same in the shape given: on a server (ledger::fasterShape) a batch's documents are written
// together, a group of 32 at a time (StockSets), and the batch is redone document by document when
// that fails. Both shapes leave the same rows.
std::unique_ptr<core::DocumentPosting> receiptPostingAs(
    store::Database &db, const ReceiptFamily &family, ledger::PostingShape shape);

} // namespace inventory
