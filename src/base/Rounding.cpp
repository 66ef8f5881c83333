#include "base/Rounding.h"

#include <cmath>
#include <stdexcept>

namespace base {

namespace {

    // Truncation toward zero into the range of a 64-bit integer, as the rule has
    // always done it; outside that range (or for NaN) it is an arithmetic fault.
    bool truncate(long double v, long double &out)
    {
        constexpr long double limit = 9223372036854775808.0L; // 2^63
        if (!(v < limit && v >= -limit))
            return false;
        out = std::trunc(v);
        return true;
    }

    // Half away from zero, written as the rule states it: compare the truncation
    // of v with that of v moved half a unit away from zero. Returns false on a
    // fault.
    bool roundHalfAway(long double v, long double &out)
    {
        long double t = 0;
        long double moved = 0;
        if (v > 0) {
            if (!truncate(v, t) || !truncate(v + 0.5L, moved))
                return false;
            out = moved > t ? t + 1 : t;
        } else {
            if (!truncate(v, t) || !truncate(v - 0.5L, moved))
                return false;
            out = moved >= t ? t : t - 1;
        }
        return true;
    }

} // namespace

long double roundOff(long double x)
{
    constexpr long double snapScale = 10000000.0L;
    long double snapped = 0;
    if (roundHalfAway(x * snapScale, snapped))
        x = snapped / snapScale;
    long double result = 0;
    if (!roundHalfAway(x, result))
        throw std::overflow_error("Invalid floating point operation");
    return result;
}

} // namespace base
