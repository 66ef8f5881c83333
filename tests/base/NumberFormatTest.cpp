#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// The display formats the screens and reports use.
const char *const amounts = "#,###,##0.00#;(#,###,##0.00#)";
const char *const signedAmounts = "#,###,##0.00#";
const char *const hours = "0.00#";
const char *const fixedTwo = "0.00";

struct MoneyRow
{
    const char *format;
    const char *amount; // read by Money::parse: exact ten-thousandths
    const char *expected;
};

void PrintTo(const MoneyRow &row, std::ostream *os)
{
    *os << '"' << row.format << "\" " << row.amount;
}

class FormatMoneyTable : public testing::TestWithParam<MoneyRow>
{
};

TEST_P(FormatMoneyTable, FormatsLikeThePictureSays)
{
    const MoneyRow &row = GetParam();
    const auto amount = Money::parse(QString::fromUtf8(row.amount));
    ASSERT_TRUE(amount.has_value());
    EXPECT_EQ(
        base::formatNumber(QString::fromUtf8(row.format), *amount).toStdString(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(ProgramFormats, FormatMoneyTable,
    testing::Values(MoneyRow { amounts, "1234.5", "1,234.50" },
        MoneyRow { amounts, "-1234.5", "(1,234.50)" }, MoneyRow { amounts, "0", "0.00" },
        MoneyRow { amounts, "100", "100.00" }, MoneyRow { amounts, "100000", "100,000.00" },
        MoneyRow { amounts, "1234567890.1235", "1,234,567,890.124" },
        MoneyRow { amounts, "-98765432109.8765", "(98,765,432,109.877)" },
        MoneyRow { amounts, "0.005", "0.005" }, MoneyRow { amounts, "1.0005", "1.001" },
        MoneyRow { amounts, "999.9995", "1,000.00" }, MoneyRow { amounts, "-0.0005", "(0.001)" },
        MoneyRow { amounts, "-0.0004", "0.00" }, // rounds to zero: the zero display
        MoneyRow { signedAmounts, "-1234.5", "-1,234.50" }, MoneyRow { signedAmounts, "0", "0.00" },
        MoneyRow { signedAmounts, "12.3456", "12.346" },
        MoneyRow { signedAmounts, "-0.0004", "0.00" },
        MoneyRow { signedAmounts, "100000", "100,000.00" }, MoneyRow { hours, "12.5", "12.50" },
        MoneyRow { hours, "-12.5", "-12.50" }, MoneyRow { hours, "0", "0.00" },
        MoneyRow { hours, "1234567.891", "1234567.891" }, MoneyRow { hours, "0.0015", "0.002" },
        MoneyRow { hours, "-0.0015", "-0.002" }, MoneyRow { fixedTwo, "7.125", "7.13" },
        MoneyRow { fixedTwo, "-7.125", "-7.13" }, MoneyRow { fixedTwo, "2.675", "2.68" },
        MoneyRow { fixedTwo, "0", "0.00" }, MoneyRow { fixedTwo, "100000000", "100000000.00" },
        MoneyRow { fixedTwo, "-0.004", "0.00" }));

INSTANTIATE_TEST_SUITE_P(PictureRules, FormatMoneyTable,
    testing::Values(
        // three sections; a value that rounds to zero takes the zero section
        MoneyRow { "0;(0);零", "5", "5" }, MoneyRow { "0;(0);零", "-5", "(5)" },
        MoneyRow { "0;(0);零", "0", "零" }, MoneyRow { "0;(0);零", "-0.4", "零" },
        // an empty negative section falls back to the first with a minus sign
        MoneyRow { "0.00;;\"nil\"", "-5", "-5.00" }, MoneyRow { "0.00;;\"nil\"", "0", "nil" },
        MoneyRow { "0.00;(0.00);", "0", "0.00" },
        // optional and required digits
        MoneyRow { "#.##", "0.5", ".5" }, MoneyRow { "#.##", "0", "" },
        MoneyRow { "#.##", "12", "12" }, MoneyRow { "000,000", "5", "000,005" },
        MoneyRow { "#,##0", "1234567.5", "1,234,568" }, MoneyRow { "0", "2.5", "3" },
        MoneyRow { "0", "-2.5", "-3" }, MoneyRow { "0", "-0.5", "-1" },
        MoneyRow { "0.0#", "1.5", "1.5" }, MoneyRow { "0.#0", "1.5", "1.50" },
        MoneyRow { ".00", "12.5", "12.50" }, MoneyRow { "000-000", "12345", "012-345" },
        // literal text, quoted or not; the minus goes in front of it
        MoneyRow { "'¥'#,##0.00", "1234.5", "¥1,234.50" },
        MoneyRow { "'¥'#,##0.00", "-1", "-¥1.00" },
        MoneyRow { "\"金额:\"0.0 元", "3.25", "金额:3.3 元" },
        MoneyRow { "0.00%", "12.5", "12.50%" }, MoneyRow { "'#'0", "7", "#7" },
        MoneyRow { "'a;b'0", "5", "a;b5" }, MoneyRow { "0' units", "5", "5 units" },
        // scientific
        MoneyRow { "0.00E+00", "1234.5", "1.23E+03" },
        MoneyRow { "0.00E+00", "0.0012", "1.20E-03" },
        MoneyRow { "0.00E+00", "-1234.5", "-1.23E+03" }, MoneyRow { "0.00E+00", "0", "0.00E+00" },
        MoneyRow { "0.###E-0", "12345", "1.235E4" }, MoneyRow { "0.###E-0", "0.0012", "1.2E-3" },
        // no format: the general form
        MoneyRow { "", "1234.5", "1234.5" }, MoneyRow { "", "-0.0001", "-0.0001" },
        MoneyRow { "", "0", "0" }));

TEST(FormatNumber, LargestAmount)
{
    EXPECT_EQ(base::formatNumber(QString::fromUtf8(amounts),
                  Money::fromRaw(std::numeric_limits<std::int64_t>::max())),
        QStringLiteral("922,337,203,685,477.581"));
    EXPECT_EQ(base::formatNumber(QString::fromUtf8(amounts),
                  Money::fromRaw(std::numeric_limits<std::int64_t>::min())),
        QStringLiteral("(922,337,203,685,477.581)"));
}

// An amount and the same value as a floating-point number give the same text wherever the
// number holds the amount's digits (under 18 of them): the amounts' own route, taken by the
// sections whose digits stand together, against the general one, over rounding halves,
// zeros, groupings and literal text around the digits.
TEST(FormatNumber, AmountsReadLikeTheSameFloatingPointValues)
{
    const char *const formats[] = { amounts, signedAmounts, hours, fixedTwo, "0", "#.##", "000,000",
        "'¥'#,##0.00", "0.00;;\"nil\"", "0;(0);零", ".00", "0.0#", "0.#0", "#,##0.0000##",
        "0' units", "#,##0.00 元;-#,##0.00 元;\"-\"", "000-000", "0.00E+00" };
    std::mt19937_64 random(20261218);
    std::vector<std::int64_t> raws
        = { 0, 1, -1, 5, -5, 49, 50, 51, -50, 4999, 5000, -5000, 9999, 10000, 99995, -99995,
              123456789, 9999999995000LL, 99999999999999999LL, -99999999999999999LL };
    for (int i = 0; i < 4000; ++i) {
        const int digits = int(random() % 17) + 1;
        std::int64_t raw = std::int64_t(random() % 100000000000000000ULL);
        std::int64_t bound = 1;
        for (int d = 0; d < digits; ++d)
            bound *= 10;
        raw %= bound;
        if (i % 4 == 1)
            raw = raw / 1000 * 1000 + 500; // a half at two decimals
        if (i % 4 == 2)
            raw = raw / 100 * 100 + 50; // a half at three decimals
        raws.push_back(i % 2 ? -raw : raw);
    }
    for (const char *format : formats) {
        const base::NumberFormat picture(QString::fromUtf8(format));
        for (const std::int64_t raw : raws) {
            const long double value = static_cast<long double>(raw) / 10000.0L;
            ASSERT_EQ(picture.format(Money::fromRaw(raw)).toStdString(),
                picture.format(value).toStdString())
                << format << " raw " << raw;
        }
    }
}

// Floating-point values are seen through 18 significant digits, so a double
// whose binary form lies below a half rounds down where the exact amount
// rounds up, and binary noise beyond 18 digits does not count.
TEST(FormatNumber, FloatingPointTable)
{
    struct Row
    {
        const char *format;
        long double value;
        const char *expected;
    };
    const Row rows[] = {
        { fixedTwo, 2.675, "2.67" }, // 2.67499999999999982...
        { fixedTwo, 2.675L, "2.68" }, // 80-bit form is above the half
        { fixedTwo, 7.125, "7.13" }, // an exact binary half
        { amounts, 1234.5, "1,234.50" },
        { amounts, -1234.5, "(1,234.50)" },
        { amounts, 0.0, "0.00" },
        { amounts, -0.0, "0.00" },
        { amounts, 40.0, "40.00" }, // whole numbers, as quantities are
        { amounts, -1200.0, "(1,200.00)" },
        { fixedTwo, 100000000000000000.0L, "100000000000000000.00" },
        { amounts, 123456789012345678.0L, "123,456,789,012,345,678.00" },
        { amounts, 1e18L, "1E18" }, // beyond 18 digits: the general form
        { amounts, 1e-30L, "0.00" },
        { hours, 1.0 / 3, "0.333" },
        { hours, 2.0 / 3, "0.667" },
        { "", 1e20L, "1E20" },
        { "", 0.00001L, "1E-5" },
        { "", 0.0001L, "0.0001" },
        { "", 1.0 / 3, "0.333333333333333" },
        { "", std::numeric_limits<long double>::quiet_NaN(), "NAN" },
        { amounts, -std::numeric_limits<long double>::infinity(), "-INF" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.format) + " " + std::to_string(double(row.value)));
        EXPECT_EQ(base::formatNumber(QString::fromUtf8(row.format), row.value).toStdString(),
            row.expected);
    }
}

TEST(FormatNumber, PreparedFormatMatchesOneOff)
{
    const base::NumberFormat prepared(QString::fromUtf8(amounts));
    EXPECT_EQ(prepared.pattern(), QString::fromUtf8(amounts));
    for (const char *text : { "0", "-1", "1234.5678", "-0.0004" }) {
        const Money m = *Money::parse(QString::fromUtf8(text));
        EXPECT_EQ(prepared.format(m), base::formatNumber(prepared.pattern(), m)) << text;
    }
}

} // namespace
