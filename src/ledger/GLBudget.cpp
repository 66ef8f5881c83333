/*
 * Does the arithmetic of the budget editor on raw money values of four decimals, where 1.00 is
 * 10000. Amounts are first turned to their natural sign, positive in the account's own direction,
 * then related to a scale that stands for a full bar. Products are formed in 128 bits and checked
 * when they are turned back into Money.
 */
#include "ledger/GLBudget.h"

#include "ledger/LedgerError.h"

#include <algorithm>

namespace ledger {

namespace {

    // num / den to the nearest whole number, halves to even; den above 0.
    __int128 roundHalfEven(__int128 num, __int128 den)
    {
        // Rounds the magnitude and restores the sign at the end, so negatives mirror positives:
        // 5/2 gives 2, 7/2 gives 4 and -7/2 gives -4.
        const bool negative = num < 0;
        const __int128 n = negative ? -num : num;
        __int128 q = n / den;
        const __int128 twice = 2 * (n % den);
        if (twice > den || (twice == den && (q % 2) != 0))
            ++q;
        return negative ? -q : q;
    }

    Money moneyOf(__int128 raw)
    {
        if (raw > INT64_MAX || raw < INT64_MIN)
            throw std::overflow_error("budget amount out of range");
        return Money::fromRaw(std::int64_t(raw));
    }

} // namespace

Money newBudgetBarScale()
{
    return Money::fromInt(10000);
}

// For a debit account whose largest amount is 2,000.00, T is 3,000.00 and the scale 4,000.00. With
// 100,000.00, T is 150,000.00 and the scale 200,000.00. Amounts against the account's direction
// never raise the maximum above its start of 0, so such a row gets 2,000.00.
Money budgetBarScale(bool debit, const BudgetAmounts &amounts)
{
    std::int64_t largest = 0;
    for (const std::optional<Money> &amount : amounts) {
        const std::int64_t raw = amount ? amount->raw() : 0;
        // The negation of the lowest raw value does not fit; it is no natural amount anyway.
        if (!debit && raw == INT64_MIN)
            continue;
        largest = std::max(largest, debit ? raw : -raw);
    }
    const __int128 t = roundHalfEven(__int128(largest) * 3, 2);
    for (const std::int64_t step : { 2000, 4000, 10000, 20000, 40000, 100000 }) {
        const __int128 scale = __int128(step) * 10000;
        if (scale > t)
            return moneyOf(scale);
    }
    const __int128 block = __int128(100000) * 10000;
    return moneyOf((t / block + 1) * block);
}

// An amount of 1,500.00 under a scale of 4,000.00 gives position 3750.
int trackBarPosition(std::optional<Money> amount, Money scale, std::optional<bool> debit)
{
    if (!debit || scale.raw() <= 0)
        return 0;
    const __int128 raw = amount ? amount->raw() : 0;
    const __int128 natural = *debit ? raw : -raw;
    if (natural < 0)
        return 0;
    if (natural > scale.raw())
        return trackBarMax;
    return int(roundHalfEven(natural * trackBarMax, scale.raw()));
}

Money amountViaTrackBar(int position, Money scale, bool debit)
{
    const __int128 magnitude = roundHalfEven(__int128(position) * scale.raw(), trackBarMax);
    return moneyOf(debit ? magnitude : -magnitude);
}

// "26" gives 2026 and "75" gives 1975; a full "2026" is refused as out of range.
QVariant budgetYearOfText(const QString &text)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    if (value < 0 || value > 99)
        throw Error(QStringLiteral("Year invalid...\rEnter year as 2 digits"));
    return value < 50 ? 2000 + value : 1900 + value;
}

QString budgetYearEditText(const QVariant &year)
{
    if (year.isNull())
        return {};
    return QStringLiteral("%1").arg(year.toInt() % 100, 2, 10, QLatin1Char('0'));
}

} // namespace ledger
