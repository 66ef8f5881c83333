#include "report/Format.h"
#include "ReportTestUtil.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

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

} // namespace
