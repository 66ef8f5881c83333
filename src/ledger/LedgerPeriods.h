#pragma once
#include "core/PostingPeriod.h"

#include <QString>

// The ledger's calendar: twelve periods a year, each with its own amount
// field in GLActual and GLBudget.
namespace ledger {

inline constexpr int periodsPerYear = 12;

// A period that has an amount field (Amount1 to Amount12).
constexpr bool isLedgerPeriod(int period)
{
    return period >= 1 && period <= periodsPerYear;
}

// The period after (year, period): period 1 of the next year after period 12
// (or any later number), else the next period of the same year.
constexpr core::YearPeriod nextPeriod(int year, int period)
{
    return period >= periodsPerYear ? core::YearPeriod { year + 1, 1 }
                                    : core::YearPeriod { year, period + 1 };
}

// The GLActual/GLBudget field of a ledger period: "Amount1" to "Amount12".
inline QString amountField(int period)
{
    return QStringLiteral("Amount%1").arg(period);
}

} // namespace ledger
