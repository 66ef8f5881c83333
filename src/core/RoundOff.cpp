/*
 * Rounds through base::roundOff; cents scale by 100 first, so 0.285 gives 0.29.
 */
#include "core/RoundOff.h"

#include "base/Rounding.h"

namespace core {

long double RoundOff(long double x)
{
    return base::roundOff(x);
}

long double roundCents(long double amount)
{
    return base::roundOff(amount * 100.0L) / 100.0L;
}

} // namespace core
