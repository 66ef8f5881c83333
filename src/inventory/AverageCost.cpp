/*
 * Recomputes an item's average cost after one receipt or return line. Quantities are checked, the
 * old and the line's value are combined in ten-thousandths, and averageOf() divides by the new
 * quantity and rounds to cents. The functions hold no state; an empty result tells the caller to
 * keep the old average.
 */
#include "inventory/AverageCost.h"

#include "core/RoundOff.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace inventory {

namespace {

    // A floating-point amount as a count of ten-thousandths, to the nearest count, ties to even.
    qint64 toCount(long double value)
    {
        // 2^63 is exact in long double; anything at or beyond it (or not finite) does not fit.
        constexpr long double limit = 9223372036854775808.0L;
        // The range is tested before llrint, whose result is unspecified for values that do not
        // fit. -2^63 itself fits, hence the strict comparison below.
        if (!std::isfinite(value) || value >= limit || value < -limit)
            throw std::overflow_error("amount out of range");
        return std::llrint(value);
    }

    // The value held before the line: average x on hand, when both are above 0.
    long double oldValue(Money average, double onHand)
    {
        if (!(onHand > 0) || average.raw() <= 0)
            return 0;
        // 3 on hand at 12.50 (raw 125000) give 375000 counts, that is 37.50.
        return static_cast<long double>(
            toCount(static_cast<long double>(average.raw()) / 10000.0L * onHand * 10000.0L));
    }

    std::optional<Money> averageOf(long double value, double quantity)
    {
        if (quantity <= 0.000001 || value <= 0)
            return std::nullopt;
        // A value of 350000 over 15 is 23333.33 counts, or 233.33 cents; that rounds to 233 and
        // becomes raw 23300, an average of 2.33.
        const long double cents = core::RoundOff(value / quantity * 100.0L / 10000.0L);
        return Money::fromRaw(toCount(cents * 100.0L));
    }

    void checkQuantity(double quantity)
    {
        // Without this an infinite stock with a zero average would pass through the division and
        // yield an average of 0.
        if (!std::isfinite(quantity))
            throw std::overflow_error("quantity out of range");
    }

} // namespace

Money homeUnitCost(Money unitCost, std::optional<double> rate)
{
    if (!rate || *rate == 0 || *rate == 1)
        return unitCost;
    if (!std::isfinite(*rate))
        throw std::overflow_error("exchange rate out of range");
    // Rate 7.2 on 1.2345 gives 888.84 cents, rounded to 889 and stored as raw 88900.
    const long double cents
        = core::RoundOff(static_cast<long double>(*rate) * unitCost.toLongDouble() * 100.0L);
    return Money::fromRaw(toCount(cents * 100.0L));
}

std::optional<Money> averageAfterReceipt(Money average, double onHand, double quantity, Money cost)
{
    checkQuantity(onHand);
    checkQuantity(quantity);
    if (quantity == 0)
        return std::nullopt;
    const long double a = oldValue(average, onHand);
    const long double b = static_cast<long double>(
        toCount(static_cast<long double>(quantity) * static_cast<long double>(cost.raw()) + a));
    return averageOf(b, quantity + onHand);
}

std::optional<Money> averageAfterReturn(Money average, double onHand, double quantity, Money cost)
{
    checkQuantity(onHand);
    checkQuantity(quantity);
    if (quantity == 0)
        return std::nullopt;
    const long double a = oldValue(average, onHand);
    // Returning 4 at 2.00 from 10 held at 2.33 leaves 233000 - 80000 = 153000 over 6, an average
    // of 2.55.
    const long double b = static_cast<long double>(
        toCount(a - static_cast<long double>(quantity) * static_cast<long double>(cost.raw())));
    return averageOf(b, onHand - quantity);
}

} // namespace inventory
