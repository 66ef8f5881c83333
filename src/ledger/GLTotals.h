#pragma once
#include "base/Money.h"

#include <QString>
#include <QVariantList>

#include <array>
#include <optional>

// How the account totals show a year of GLActual: the twelve period figures as net changes or as
// running balances, and the conditions that narrow the list.
namespace ledger {

enum class TotalsMode { Auto, Balance, NetChange };

// The mode word the printed totals carry: "自动", "余额" or "净变".
QString totalsModeWord(TotalsMode mode);
TotalsMode totalsModeOfWord(const QString &word);

// Whether a row of `accountType` (1 asset ... 5 retained earnings) shows net changes: always
// under NetChange, under Auto for income (3) and expense (4) accounts.
bool showsNetChange(TotalsMode mode, int accountType);

using PeriodAmounts = std::array<std::optional<Money>, 12>;

// The figures of one row. Net change: each amount as stored (an empty one stays empty). Balance:
// the opening balance plus the amounts so far, empty values counting as 0. Either way a period
// never touched (empty amount) whose figure is 0 shows empty; a stored 0.00 shows as 0.00.
PeriodAmounts periodFigures(
    bool netChange, std::optional<Money> opening, const PeriodAmounts &amounts);

// The criteria of the totals filter: a year (none: every year) and an account type 1 to 5 (none:
// every type).
struct TotalsFilter
{
    std::optional<int> year;
    std::optional<int> accountType;
    bool isEmpty() const { return !year && !accountType; }
};

// A WHERE condition with its bound values; empty when nothing narrows.
struct BoundCondition
{
    QString where;
    QVariantList values;
};

// The condition over the totals query's columns (GLYear, AccountType). An account without totals
// rows has no year and drops out under a year.
BoundCondition totalsCondition(const TotalsFilter &filter);

// The year text of a filter box as a whole number; nothing for an empty or non-numeric text.
std::optional<int> wholeNumber(const QString &text);

} // namespace ledger
