#pragma once
#include "ledger/GLTotals.h"

#include <QString>

#include <optional>

// What the ledger history needs besides its window: the filter as a bound condition over GLHist
// and the way from a history row's posting words to the document that made it.
namespace ledger {

// The history filter's criteria; each one left empty does not narrow.
struct HistoryFilter
{
    std::optional<qint64> accountId;
    std::optional<int> accountType; // 1 asset ... 5 retained earnings
    std::optional<int> year;
    std::optional<int> period;
    bool isEmpty() const { return !accountId && !accountType && !year && !period; }
};

// The condition over GLHist's columns. The type is the account's type now; a row whose account is
// no longer in the chart passes the type condition.
BoundCondition historyCondition(const HistoryFilter &filter);
// Two conditions joined with AND (either may be empty).
BoundCondition bothConditions(const BoundCondition &a, const BoundCondition &b);

// Where a history row's source command goes: the words under which the document's opener is
// registered (core::Registry::openDocument) and the GLHist field holding its key. Ledger rows
// ("总账") go to the voucher command instead and have no route.
struct DocumentRoute
{
    QString source;
    QString type;
    QString keyField;
};

// The route of the posting words `source`/`transType`; nothing for words no posting writes.
// Families that share their words (customer and retail receipts) share the route: the registry
// opens the one whose party field the row names.
std::optional<DocumentRoute> documentRoute(const QString &source, const QString &transType);

// Whether the row was written by the ledger itself (its voucher is the source).
bool isLedgerSource(const QString &source);
// Whether the row is the reversing line carried into the next period, whose voucher is in the
// period before.
bool isReversingLine(const QString &transType);

} // namespace ledger
