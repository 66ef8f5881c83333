#pragma once
#include "base/Money.h"

namespace core {

// The system's rounding rule: `x` snapped to seven decimal places (halves
// away from zero), then rounded to a whole number, halves away from zero.
// A value within 0.00000005 below a half therefore counts as the half:
// 267.49999996 gives 268, 267.49999994 gives 267, 0.285 * 100 gives 29,
// -0.5 gives -1. Computed in 80-bit long double. A value too large to snap
// is rounded unsnapped; one beyond the 64-bit integer range throws
// std::overflow_error.
long double RoundOff(long double x);

// An amount rounded to whole cents the way every money computation does it:
// RoundOff(amount * 100) / 100.
long double roundCents(long double amount);
// The same for an amount already held as Money.
inline Money roundCents(Money amount)
{
    return amount.roundedToCents();
}
// (Rounding to four places, RoundOff(x * 10000) / 10000, is Money::fromDouble.)

} // namespace core
