/*
 * Checks how single values are turned into text by a format string. The first suite fixes the
 * expected text for one value and one format through displayText(); the second takes displayText()
 * as its reference and requires a DisplayFormat object, used for many values in turn, to agree
 * with it.
 */
#include "report/Format.h"
#include "ReportTestUtil.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Format and expected text are UTF-8 bytes and are converted with fromUtf8 in the test, as some
// contain Chinese characters. An empty format asks for the plain form of the value's type.
struct FormatCase
{
    const char *name;
    QVariant value;
    const char *format;
    const char *expected;
};

class DisplayText : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(DisplayText, FormatsTheValue)
{
    EXPECT_EQ(report::displayText(GetParam().value, QString::fromUtf8(GetParam().format)),
        QString::fromUtf8(GetParam().expected));
}

const char *const kAmount = "#,###,##0.00#;(#,###,##0.00#)";

// In dates mm is the month and nn the minutes. Plain money keeps two decimals where a plain double
// does not, and a null or invalid value gives an empty text instead of a zero.
INSTANTIATE_TEST_SUITE_P(Report, DisplayText,
    ::testing::Values(
        FormatCase { "moneyGrouped", reporttest::money("1234567.891"), kAmount, "1,234,567.891" },
        FormatCase { "moneyNegativeInParentheses", reporttest::money("-0.5"), kAmount, "(0.50)" },
        FormatCase { "moneyPlain", reporttest::money("-3.5"), "", "-3.50" },
        FormatCase { "doubleGeneral", 2.5, "", "2.5" },
        FormatCase { "literalSuffix", 25, "0 笔", "25 笔" },
        FormatCase { "integerPlain", 42, "", "42" },
        FormatCase { "nullPrintsNothing", QVariant(QMetaType::fromType<double>()), kAmount, "" },
        FormatCase { "invalidPrintsNothing", QVariant(), kAmount, "" },
        FormatCase { "date", QDate(2024, 3, 5), "dd mmm yy", "05 3月 24" },
        FormatCase { "monthNameYearFirst", QDate(2026, 12, 17), "yyyy mmm dd", "2026 12月 17" },
        FormatCase { "datePlain", QDate(2024, 3, 5), "", "2024-03-05" },
        FormatCase { "minutesAfterHours", QDateTime(QDate(2024, 3, 5), QTime(9, 7)),
            "yyyy-mm-dd hh:nn", "2024-03-05 09:07" },
        FormatCase { "booleanWords", true, "是;否", "是" },
        FormatCase { "text", QString("摘要"), "", "摘要" }),
    [](const auto &info) { return std::string(info.param.name); });

// A column's format used row after row gives what displayText gives each value, the values that
// come again (kept from earlier rows) and those that push older ones out included.
TEST(DisplayFormat, GivesTheTextsOfDisplayTextRowAfterRow)
{
    // Amounts return at once, after a few others and after many, mixed with null values and other
    // types.
    const QVariant values[] = { reporttest::money("0"), reporttest::money("1234.5"),
        reporttest::money("0"), reporttest::money("-0.0004"), reporttest::money("-1234.5"),
        reporttest::money("7"), reporttest::money("8"), reporttest::money("9"),
        reporttest::money("1234.5"), reporttest::money("0"), QDate(2024, 3, 5), QDate(2024, 3, 6),
        QDate(2024, 3, 5), QDate(), QDate(), QVariant(), QVariant(QMetaType::fromType<Money>()),
        12345, 12345, 2.5, QString("摘要"), true };
    for (const char *format : { kAmount, "", "dd mmm yy", "0 笔", "是;否" }) {
        // One object serves both passes, so the second starts with whatever the first left in it.
        report::DisplayFormat column(QString::fromUtf8(format));
        for (int pass = 0; pass < 2; ++pass) {
            for (const QVariant &v : values) {
                EXPECT_EQ(column.text(v), report::displayText(v, QString::fromUtf8(format)))
                    << format << " " << v.toString().toStdString();
            }
        }
    }
}

} // namespace
