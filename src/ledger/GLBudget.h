#pragma once
#include "base/Money.h"
#include "store/Values.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

// The budget editor's arithmetic, without widgets: the scale of its thirteen track bars, the
// position of an amount and the amount of a position, and the two-digit year.
namespace ledger {

// The kind text every budget row carries in ActualBudget: the store's budget marker, which
// tells budget rows from the actual rows of GLActual.
inline QString budgetKind()
{
    return QString(store::kBudgetMarker);
}

// Track bars run from 0 to this position.
inline constexpr int trackBarMax = 10000;

// Asset (1) and expense (4) accounts are debit accounts, whose natural amounts are positive;
// every other type, and no account at all, counts as a credit account.
constexpr bool isDebitAccount(int accountType)
{
    return accountType == 1 || accountType == 4;
}

// The opening balance and the twelve period amounts of a budget row (empty: not entered).
using BudgetAmounts = std::array<std::optional<Money>, 13>;

// What a full bar stands for, for a stored row: the largest natural magnitude M (never below 0)
// times 1.5 (T, to four decimals with halves to even), then the first of 2,000, 4,000, 10,000,
// 20,000, 40,000 and 100,000 above T, or beyond 100,000 the next whole 100,000 above T.
Money budgetBarScale(bool debit, const BudgetAmounts &amounts);
// A new row's scale: 10,000.00.
Money newBudgetBarScale();

// The bar position of `amount` (empty counts as 0) under `scale`: its natural magnitude as a
// share of the scale, to the nearest whole position with halves to even; 0 for an amount against
// the account's direction, the end for one beyond the scale, and 0 when the account's type is
// unknown (`debit` empty) or the scale is not above 0.
int trackBarPosition(std::optional<Money> amount, Money scale, std::optional<bool> debit);
// The amount of bar position `position`: position × scale / 10000 to four decimals with halves
// to even, negative for a credit account.
Money amountViaTrackBar(int position, Money scale, bool debit);

// The year typed as its last two digits: empty text stores nothing (a null value), 0 to 49 give
// 2000 to 2049, 50 to 99 give 1950 to 1999. Throws ledger::Error with "Year invalid...\rEnter
// year as 2 digits" for another number and "'<text>' is not a valid integer value" for text
// that is no number.
QVariant budgetYearOfText(const QString &text);
// The year as the editor shows it while editing: its last two digits ("" for none).
QString budgetYearEditText(const QVariant &year);

} // namespace ledger
