#include "base/Money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

TEST(Money, ParseTable)
{
    struct Row
    {
        const char *text;
        std::optional<std::int64_t> raw;
    };
    const Row rows[] = {
        {"1,234.5", 12345000}, {"(12.30)", -123000}, {"-0.25", -2500}, {"+3", 30000},
        {"  7 ", 70000}, {"- 7", -70000}, {".5", 5000}, {"1.", 10000},
        {"1.23455", 12346}, // fifth decimal rounds half away from zero
        {"-1.23455", -12346}, {"1.234549", 12345}, {"0.00004", 0},
        {"922337203685476", 9223372036854760000}, {"922337203685478", std::nullopt}, // does not fit
        {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"()", std::nullopt},
        {".", std::nullopt}, {"1.2.3", std::nullopt}, {"(-5)", std::nullopt}, {"1e3", std::nullopt},
        {"5-", std::nullopt}, {"１２", std::nullopt}, // full-width digits are not typed amounts
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const auto m = Money::parse(QString::fromUtf8(row.text));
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
    const Row rows[] = {
        {12345, 2, "1.23"},
        {12350, 2, "1.24"},
        {-12350, 2, "-1.24"},
        {-49, 2, "0.00"}, // rounds to zero: no minus sign
        {-50, 2, "-0.01"},
        {25000, 0, "3"},
        {1, 4, "0.0001"},
        {12345678900000, 2, "1234567890.00"},
        {std::numeric_limits<std::int64_t>::min(), 4, "-922337203685477.5808"},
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
    const Row rows[] = {
        {1.2345, 12345},
        {0.285, 2850},
        {2.00005, 20001}, // the double lies just below the half
        {-2.00005, -20001},
        {1.00005, 10001},
        {1.00004999, 10000},
        {0.00005, 1},
        {-0.00005, -1},
        {123456789.1234, 1234567891234},
        {0.1 + 0.2, 3000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(static_cast<double>(row.value));
        EXPECT_EQ(Money::fromDouble(row.value).raw(), row.raw);
    }
    EXPECT_THROW(Money::fromDouble(1e16), std::overflow_error);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
    EXPECT_DOUBLE_EQ(Money::fromRaw(12345).toDouble(), 1.2345);
}

TEST(Money, ArithmeticIsExactAndProductsRound)
{
    EXPECT_EQ(Money::fromDouble(0.1) + Money::fromDouble(0.2), Money::fromDouble(0.3));
    EXPECT_EQ(Money::fromInt(3) - Money::fromRaw(1), Money::fromRaw(29999));
    EXPECT_EQ((Money::fromRaw(198000) * 150).raw(), 29700000);
    EXPECT_EQ((Money::fromInt(1) * 0.285).raw(), 2850);
    EXPECT_EQ((Money::fromRaw(1) * 0.5).raw(), 1);
    EXPECT_EQ((Money::fromRaw(-1) * 0.5).raw(), -1);
    EXPECT_EQ((Money::fromInt(10) / 3).raw(), 33333);
    EXPECT_EQ((Money::fromInt(2) / 3).raw(), 6667);
    EXPECT_EQ((Money::fromInt(-2) / 3).raw(), -6667);
    EXPECT_THROW(Money::fromInt(1) / 0, std::overflow_error);
    EXPECT_EQ(Money::fromRaw(-5).abs(), Money::fromRaw(5));
}

TEST(Money, RoundedToCentsHalvesAwayFromZero)
{
    const std::int64_t rows[][2] = {
        {12350, 12400},
        {-12350, -12400},
        {12349, 12300},
        {-12349, -12300},
        {49, 0},
        {50, 100},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Money::fromRaw(row[0]).roundedToCents().raw(), row[1]) << row[0];
}

} // namespace
