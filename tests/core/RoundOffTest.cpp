/*
 * Checks the rounding of long double values to whole numbers and, built on the same rule, of
 * amounts to cents. A table of named cases feeds RoundOff one value at a time, covering halves,
 * values just below a half and large amounts. Separate tests cover input that has to throw and the
 * rounding to cents, both for doubles and for Money.
 */
#include "core/RoundOff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Products computed the way callers compute them: a double amount (with its
// binary error) times 100 in long double.
long double timesHundred(double amount)
{
    // The cast comes first so that the product is not rounded back to a double, which could hide
    // the error: 0.285 is held slightly too low, so its product lies just under 28.5.
    return static_cast<long double>(amount) * 100.0L;
}

struct RoundCase
{
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    long double input;
    long double expected;
};

class RoundOffTable : public testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundOffTable, RoundsLikeTheSystemRule)
{
    // The comparison is exact, but a negative zero equals 0, so "SmallNegative" accepts either
    // sign of zero.
    EXPECT_EQ(core::RoundOff(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundOffTable,
    testing::Values(
        // halves go away from zero on both signs (no banker's rounding)
        RoundCase { "Half", 267.5L, 268 }, RoundCase { "NegativeHalf", -267.5L, -268 },
        RoundCase { "TwoAndHalf", 2.5L, 3 }, RoundCase { "NegativeTwoAndHalf", -2.5L, -3 },
        RoundCase { "HalfOnly", 0.5L, 1 }, RoundCase { "NegativeHalfOnly", -0.5L, -1 },
        RoundCase { "Zero", 0.0L, 0 }, RoundCase { "BelowHalf", 1234.4999L, 1234 },
        RoundCase { "AboveHalf", 1234.5678L, 1235 }, RoundCase { "SmallNegative", -0.4L, 0 },
        // within 0.00000005 below a half counts as the half, further below does not
        RoundCase { "SnapUp", 267.49999996L, 268 }, RoundCase { "NoSnap", 267.49999994L, 267 },
        RoundCase { "NegativeSnap", -267.49999996L, -268 },
        RoundCase { "NegativeNoSnap", -267.49999994L, -267 },
        RoundCase { "SnapFromBelowOne", 0.49999996L, 1 },
        RoundCase { "SeventhDecimalBelowHalf", 0.4999999L, 0 },
        // doubles whose binary form lies just below the half
        RoundCase { "PointTwoEightFive", timesHundred(0.285), 29 },
        RoundCase { "OnePointZeroZeroFive", timesHundred(1.005), 101 },
        RoundCase { "TwoPointSixSevenFive", timesHundred(2.675), 268 },
        RoundCase { "NegativePointTwoEightFive", timesHundred(-0.285), -29 },
        RoundCase { "NegativeOnePointZeroZeroFive", timesHundred(-1.005), -101 },
        // large amounts: snapped while the product fits 64 bits, unsnapped beyond
        RoundCase { "Billions", 123456789012.5L, 123456789013 },
        RoundCase { "NegativeBillions", -123456789012.5L, -123456789013 },
        RoundCase { "TooLargeToSnap", 1000000000000.5L, 1000000000001 },
        RoundCase { "NegativeTooLargeToSnap", -1000000000000.5L, -1000000000001 }),
    [](const testing::TestParamInfo<RoundCase> &info) { return std::string(info.param.name); });

TEST(RoundOff, ValueBeyondSixtyFourBitsFaults)
{
    // A signed 64-bit integer ends near 9.22e18, so 1e19 is out of range; NaN and infinity raise
    // the same error.
    EXPECT_THROW(core::RoundOff(1e19L), std::overflow_error);
    EXPECT_THROW(core::RoundOff(-1e19L), std::overflow_error);
    EXPECT_THROW(
        core::RoundOff(std::numeric_limits<long double>::quiet_NaN()), std::overflow_error);
    EXPECT_THROW(core::RoundOff(std::numeric_limits<long double>::infinity()), std::overflow_error);
}

TEST(RoundOff, CentsIdiom)
{
    struct Row
    {
        double amount;
        long double cents;
    };
    // 1.0049999 makes 100.49999 cents, 0.00001 short of the half and too far to snap, so it gives
    // 1.00 where 1.005 gives 1.01.
    const Row rows[] = {
        { 0.285, 0.29L },
        { 1.005, 1.01L },
        { -1.005, -1.01L },
        { 2.675, 2.68L },
        { 1.0049999, 1.0L },
        { 10.0 / 3, 3.33L },
        { -10.0 / 3, -3.33L },
        { 0.0, 0.0L },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.amount);
        EXPECT_EQ(core::roundCents(row.amount), row.cents);
    }
    // A cent is 100 raw units here: 12350 is 123.5 cents and goes to 124, away from zero on both
    // signs.
    EXPECT_EQ(core::roundCents(Money::fromRaw(12350)), Money::fromRaw(12400));
    EXPECT_EQ(core::roundCents(Money::fromRaw(-12350)), Money::fromRaw(-12400));
}

} // namespace
