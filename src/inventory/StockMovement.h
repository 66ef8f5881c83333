#pragma once
#include "base/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace store {
class Database;
}

// The two rows every stock posting writes: a movement row in the stock journal (IHist) and the
// quantity on hand of an item in a warehouse (IBalance). Receipts, returns and stock counts all
// write them through these functions, so the journal and the balances keep one invariant: the
// quantity on hand of every item and warehouse is the signed sum of its movement rows (a word
// that brings goods in counts its quantity, one that takes them out counts it negated, a count
// writes its signed difference).
//
// None of them opens a transaction: they write inside the caller's, which keeps a document's rows
// together. All throw store::Error.
namespace inventory {

// Movement words (IHist.TransType) of the stock documents.
QString receiptWord(); // "进货": purchase receipt, into stock
QString returnWord(); // "进退货": purchase return, out of stock
QString countWord(); // "盘点": stock count, a signed difference

// The stored description of a movement is cut to this many GBK bytes (the postings have always
// written it through a field of that width).
inline constexpr int movementDescriptionBytes = 50;

struct StockMovement
{
    qint64 itemId = 0;
    qint64 warehouseId = 0;
    int year = 0; // the document's posting year and period, not the posting day's
    int period = 0;
    QDate date; // the document's date
    QString transType; // one of the words above
    double quantity = 0; // as the document holds it: unsigned, a count's difference signed
    std::optional<Money> unitCost; // in the home currency; receipts and returns only
    QString description; // the document's kind and number; cut to movementDescriptionBytes
    QString sourceField; // the IHist field naming the source document ("ReceiptID")
    qint64 sourceKey = 0;
};

// Reserves `count` consecutive IHistID values and returns the first (store::reserveAutoInc).
qint64 reserveMovementIds(store::Database &db, int count);

// Appends the movement row `id` (a value reserveMovementIds gave).
void writeMovement(store::Database &db, qint64 id, const StockMovement &movement);

// Adds `delta` to the quantity on hand of the item in the warehouse, making the row (with
// `delta`) when the item never moved there.
void addToBalance(store::Database &db, qint64 itemId, qint64 warehouseId, double delta);

// The item's quantity on hand in every warehouse together (0 when it has no balance row).
double quantityOnHand(store::Database &db, qint64 itemId);

// The largest quantity a document line may move either way: up to 2^53 a Float holds every whole
// unit exactly, and no run of such lines can add up to more than the column holds (SQLite would
// keep an infinity, a server refuses the sum), so every balance stays a finite number.
inline constexpr double maxLineQuantity = 9007199254740992.0;

// Whether `quantity` may be posted: a finite number within maxLineQuantity either way.
bool isPostableQuantity(double quantity);

// A balance row whose QtyOnHand is not a finite number (infinite, or empty where a sum of
// infinities went), which no posting may leave behind.
struct UnsoundBalance
{
    qint64 itemId = 0;
    qint64 warehouseId = 0;
    QVariant quantity; // as stored: null, or an infinite or NaN double
};
// Every such row, by item and warehouse; none in sound books.
std::vector<UnsoundBalance> unsoundBalances(store::Database &db);

} // namespace inventory
