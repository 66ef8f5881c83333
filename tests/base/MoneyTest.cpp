/*
 * Checks Money as a fixed-point amount: a 64-bit count of ten-thousandths, so raw 12345 is 1.2345.
 * Tables drive parsing, printing, conversion from floating point, arithmetic and rounding to
 * cents, mostly by comparing raw values. One rounding rule runs through them all: halves go away
 * from zero, the same for both signs. A result that does not fit is no value from parse and
 * std::overflow_error from the conversions and operators.
 */
#include "base/Money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

TEST(Money, ParseTable)
{
    struct Row
    {
        const char *text;
        // Empty when parse must refuse the text.
        std::optional<std::int64_t> raw;
    };
    // "1,234.5" is 1234.5 * 10000 = 12345000. Parentheses negate, but not together with a minus
    // sign. Only the fifth decimal decides the rounding: 1.234549 gives 12345, where rounding
    // digit by digit from the end would reach 1.23455 and then 12346.
    const Row rows[] = {
        { "1,234.5", 12345000 }, { "(12.30)", -123000 }, { "-0.25", -2500 }, { "+3", 30000 },
        { "  7 ", 70000 }, { "- 7", -70000 }, { ".5", 5000 }, { "1.", 10000 },
        { "1.23455", 12346 }, // fifth decimal rounds half away from zero
        { "-1.23455", -12346 }, { "1.234549", 12345 }, { "0.00004", 0 },
        { "922337203685476", 9223372036854760000 },
        { "922337203685478", std::nullopt }, // does not fit
        // The largest and the smallest amounts, and one step past each.
        { "922,337,203,685,477.5807", std::numeric_limits<std::int64_t>::max() },
        { "922337203685477.5808", std::nullopt },
        { "922337203685477.58074", std::numeric_limits<std::int64_t>::max() },
        { "922337203685477.58075", std::nullopt }, // rounds past the largest
        { "-922337203685477.5808", std::numeric_limits<std::int64_t>::min() },
        { "(922337203685477.5808)", std::numeric_limits<std::int64_t>::min() },
        { "-922337203685477.5809", std::nullopt }, { "99999999999999999999999", std::nullopt },
        { "0000000000000000000000001", 10000 }, { "abc", std::nullopt }, { "", std::nullopt },
        { "-", std::nullopt }, { "()", std::nullopt }, { ".", std::nullopt },
        { "1.2.3", std::nullopt }, { "(-5)", std::nullopt }, { "1e3", std::nullopt },
        { "5-", std::nullopt }, { "１２", std::nullopt }, // full-width digits are not typed amounts
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const auto m = Money::parse(QString::fromUtf8(row.text));
        // Must be an ASSERT: if parse accepted a text the table refuses, going on would
        // dereference an empty row.raw below.
        ASSERT_EQ(m.has_value(), row.raw.has_value());
        if (m) {
            EXPECT_EQ(m->raw(), *row.raw);
        }
    }
}

TEST(Money, ToStringTable)
{
    struct Row
    {
        std::int64_t raw;
        int decimals;
        const char *text;
    };
    // With two decimals, raw 12350 is 123.5 cents and prints as 1.24, while -49 is less than half
    // a cent and prints as zero. The smallest raw value has no positive counterpart in 64 bits, so
    // printing it cannot rely on negating it first.
    const Row rows[] = {
        { 12345, 2, "1.23" },
        { 12350, 2, "1.24" },
        { -12350, 2, "-1.24" },
        { -49, 2, "0.00" }, // rounds to zero: no minus sign
        { -50, 2, "-0.01" },
        { 25000, 0, "3" },
        { 1, 4, "0.0001" },
        { 12345678900000, 2, "1234567890.00" },
        { std::numeric_limits<std::int64_t>::min(), 4, "-922337203685477.5808" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(Money::fromRaw(row.raw).toString(row.decimals).toStdString(), row.text);
    }
}

TEST(Money, FromDoubleUsesTheRoundingRule)
{
    struct Row
    {
        long double value;
        std::int64_t raw;
    };
    // Values a hair below a half because of binary storage must still round up, yet a real
    // difference must not: 1.00004999 is 10000.4999 units and stays 10000.
    const Row rows[] = {
        { 1.2345, 12345 },
        { 0.285, 2850 },
        { 2.00005, 20001 }, // the double lies just below the half
        { -2.00005, -20001 },
        { 1.00005, 10001 },
        { 1.00004999, 10000 },
        { 0.00005, 1 },
        { -0.00005, -1 },
        { 123456789.1234, 1234567891234 },
        { 0.1 + 0.2, 3000 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(static_cast<double>(row.value));
        EXPECT_EQ(Money::fromDouble(row.value).raw(), row.raw);
    }
    // 1e16 would need a raw value of 1e20, beyond the 64-bit limit of about 9.22e18.
    EXPECT_THROW(Money::fromDouble(1e16), std::overflow_error);
    // NaN compares false with every bound, so a plain range comparison would not catch it.
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
    EXPECT_DOUBLE_EQ(Money::fromRaw(12345).toDouble(), 1.2345);
}

TEST(Money, ArithmeticIsExactAndProductsRound)
{
    // As doubles, 0.1 + 0.2 differs from 0.3; as amounts it is 1000 + 2000 = 3000 exactly.
    EXPECT_EQ(Money::fromDouble(0.1) + Money::fromDouble(0.2), Money::fromDouble(0.3));
    EXPECT_EQ(Money::fromInt(3) - Money::fromRaw(1), Money::fromRaw(29999));
    EXPECT_EQ((Money::fromRaw(198000) * 150).raw(), 29700000);
    EXPECT_EQ((Money::fromInt(1) * 0.285).raw(), 2850);
    // Half of the smallest unit rounds to a whole unit, not to zero.
    EXPECT_EQ((Money::fromRaw(1) * 0.5).raw(), 1);
    EXPECT_EQ((Money::fromRaw(-1) * 0.5).raw(), -1);
    EXPECT_EQ((Money::fromInt(10) / 3).raw(), 33333);
    // 20000 / 3 is 6666.67 units, so the quotient rounds to 6667 instead of being truncated.
    EXPECT_EQ((Money::fromInt(2) / 3).raw(), 6667);
    EXPECT_EQ((Money::fromInt(-2) / 3).raw(), -6667);
    EXPECT_THROW(Money::fromInt(1) / 0, std::overflow_error);
    EXPECT_EQ(Money::fromRaw(-5).abs(), Money::fromRaw(5));
}

// Every operation whose result does not fit throws instead of wrapping.
TEST(Money, OverflowTable)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const Money top = Money::fromRaw(max);
    const Money bottom = Money::fromRaw(min);
    const Money one = Money::fromRaw(1);
    struct Row
    {
        const char *name;
        // Held as a callable so that the operation runs inside the EXPECT_THROW below and not
        // while the table is being built.
        std::function<Money()> op;
        std::optional<std::int64_t> raw; // empty: throws std::overflow_error
    };
    // The range is lopsided: -max fits, but -min and abs(min) would be max + 1. The three-step sum
    // is 2^64, which would wrap round to 0 and look like a valid amount. For fromInt,
    // 922337203685477 * 10000 still fits and one more does not.
    const Row rows[] = {
        { "max + 1", [&] { return top + one; }, std::nullopt },
        { "max + 0", [&] { return top + Money(); }, max },
        { "min - 1", [&] { return bottom - one; }, std::nullopt },
        { "min + 1 - 1", [&] { return bottom + one - one; }, min },
        { "max - min", [&] { return top - bottom; }, std::nullopt },
        { "min + max", [&] { return bottom + top; }, -1 },
        { "-min", [&] { return -bottom; }, std::nullopt },
        { "-max", [&] { return -top; }, -max },
        { "abs(min)", [&] { return bottom.abs(); }, std::nullopt },
        { "max += 1",
            [&] {
                // The compound operators change their left side, so they work on a copy; top is
                // shared by other rows.
                Money m = top;
                m += one;
                return m;
            },
            std::nullopt },
        { "min -= 1",
            [&] {
                Money m = bottom;
                m -= one;
                return m;
            },
            std::nullopt },
        { "2^64 in three steps", [&] { return top + top + Money::fromRaw(2); }, std::nullopt },
        { "fromInt(max / 10000 + 1)", [&] { return Money::fromInt(max / 10000 + 1); },
            std::nullopt },
        { "fromInt(max / 10000)", [&] { return Money::fromInt(max / 10000); },
            max / 10000 * 10000 },
        { "max * 2", [&] { return top * 2; }, std::nullopt },
        { "max / 0.5", [&] { return top / 0.5; }, std::nullopt },
        { "fromDouble(1e15)", [&] { return Money::fromDouble(1e15); }, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.raw) {
            EXPECT_EQ(row.op().raw(), *row.raw);
        } else {
            EXPECT_THROW(row.op(), std::overflow_error);
        }
    }
    // A failed += leaves the amount as it was.
    Money m = top;
    EXPECT_THROW(m += one, std::overflow_error);
    EXPECT_EQ(m, top);
}

TEST(Money, RoundedToCentsHalvesAwayFromZero)
{
    // Results stay in ten-thousandths, so whole cents are multiples of 100: 12350 is 123.5 cents,
    // which becomes 124 cents, or 12400.
    const std::int64_t rows[][2] = {
        { 12350, 12400 },
        { -12350, -12400 },
        { 12349, 12300 },
        { -12349, -12300 },
        { 49, 0 },
        { 50, 100 },
    };
    for (const auto &row : rows)
        EXPECT_EQ(Money::fromRaw(row[0]).roundedToCents().raw(), row[1]) << row[0];
}

} // namespace
