/*
 * Table-driven checks of how a posting period is judged against a company's settings, and of the
 * message that goes with each verdict. The first tests call the pure check, which returns a
 * verdict and text without showing anything. The next ones call the editor step built around the
 * same rules, where a refusal is thrown as an error and a warning becomes a question whose answer
 * is scripted. The last ones cover turning typed two-digit years into full years and choosing the
 * period a new document starts with.
 */
#include "core/PostingPeriod.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using core::PeriodSettings;
using core::PeriodVerdict;
using core::PostingPeriodTexts;
using core::YearPeriod;

// Bounds left out are value-initialised, so a row spells out just the limits it is about.
// defaultPeriod is not set here; the test that needs it fills it in directly.
PeriodSettings settings(int fiscalYear, YearPeriod allowedFrom = {}, YearPeriod allowedTo = {},
    YearPeriod expectedFrom = {}, YearPeriod expectedTo = {})
{
    PeriodSettings s;
    s.fiscalYear = fiscalYear;
    s.allowedFrom = allowedFrom;
    s.allowedTo = allowedTo;
    s.expectedFrom = expectedFrom;
    s.expectedTo = expectedTo;
    return s;
}

struct PeriodCase
{
    // Doubles as the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char *name;
    PeriodSettings company;
    YearPeriod document;
    PeriodVerdict verdict;
    // A pointer to member rather than a string, so one row can be checked against both sets of
    // wording.
    QString PostingPeriodTexts::*text; // nullptr when accepted
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PeriodCase. Without it a failing row is printed as raw bytes.
void PrintTo(const PeriodCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostingPeriodTable : public testing::TestWithParam<PeriodCase>
{
};

TEST_P(PostingPeriodTable, ComparesWithTheCompanysPeriodsInOrder)
{
    const PeriodCase &c = GetParam();
    // The verdict must not depend on the wording, so every row runs once with each set of texts.
    for (const PostingPeriodTexts &texts :
        { PostingPeriodTexts::journalVoucher(), PostingPeriodTexts::documentFrame() }) {
        const core::PeriodCheck check
            = core::checkPostingPeriod(c.company, c.document.year, c.document.period, texts);
        EXPECT_EQ(check.verdict, c.verdict);
        // An accepted period must come back with an empty message; the null test also keeps the
        // member pointer from being applied when there is none.
        EXPECT_EQ(check.message, c.text ? texts.*c.text : QString());
    }
}

// Both parts zero means no bound. A zero year with a period set is still a bound, as the { 0, 5 }
// row shows.
const YearPeriod none { 0, 0 };

// The fiscal year is compared by year alone and first: 2023/5 lies after the allowed start 2023/1
// but is refused because the fiscal year is 2024. Ranges include their ends, so with an end of
// 2024/6, period 6 passes and 7 does not. An end of { 0, 5 } refuses 2024/3 because year 0 is
// earlier. The allowed range is tested before the expected one, so 2024/8, past both ends, is
// refused rather than warned about.
INSTANTIATE_TEST_SUITE_P(Company, PostingPeriodTable,
    testing::Values(PeriodCase { "FiscalYearUndefined", settings(0), { 2024, 3 },
                        PeriodVerdict::Refused, &PostingPeriodTexts::fiscalYearUndefined },
        PeriodCase { "YearBeforeFiscalYear", settings(2009), { 2008, 12 }, PeriodVerdict::Refused,
            &PostingPeriodTexts::beforeFiscalYear },
        PeriodCase {
            "LaterYearPasses", settings(2009), { 2010, 1 }, PeriodVerdict::Accepted, nullptr },
        PeriodCase { "EmptyYearIsBeforeFiscalYear", settings(2009), { 0, 1 },
            PeriodVerdict::Refused, &PostingPeriodTexts::beforeFiscalYear },
        PeriodCase { "FiscalYearTestedBeforeRanges", settings(2024, { 2023, 1 }), { 2023, 5 },
            PeriodVerdict::Refused, &PostingPeriodTexts::beforeFiscalYear },
        PeriodCase { "NoAllowedEnd", settings(2024, { 2024, 1 }, none), { 2025, 3 },
            PeriodVerdict::Accepted, nullptr },
        PeriodCase { "AtAllowedEnd", settings(2024, { 2024, 1 }, { 2024, 6 }), { 2024, 6 },
            PeriodVerdict::Accepted, nullptr },
        PeriodCase { "MonthAfterAllowedEnd", settings(2024, { 2024, 1 }, { 2024, 6 }), { 2024, 7 },
            PeriodVerdict::Refused, &PostingPeriodTexts::outsideAllowed },
        PeriodCase { "AtAllowedStart", settings(2024, { 2024, 4 }), { 2024, 4 },
            PeriodVerdict::Accepted, nullptr },
        PeriodCase { "BeforeAllowedStart", settings(2024, { 2024, 4 }), { 2024, 3 },
            PeriodVerdict::Refused, &PostingPeriodTexts::outsideAllowed },
        PeriodCase { "AllowedEndWithoutYearStillCounts", settings(2024, none, { 0, 5 }),
            { 2024, 3 }, PeriodVerdict::Refused, &PostingPeriodTexts::outsideAllowed },
        PeriodCase { "AfterExpectedEndWarns", settings(2024, none, none, { 2024, 1 }, { 2024, 6 }),
            { 2024, 7 }, PeriodVerdict::Warned, &PostingPeriodTexts::outsideExpected },
        PeriodCase { "BeforeExpectedStartWarns", settings(2024, none, none, { 2024, 3 }),
            { 2024, 2 }, PeriodVerdict::Warned, &PostingPeriodTexts::outsideExpected },
        PeriodCase { "NoExpectedEnd", settings(2024, none, none, { 2024, 1 }), { 2030, 12 },
            PeriodVerdict::Accepted, nullptr },
        PeriodCase { "RefusalBeforeWarning",
            settings(2024, { 2024, 1 }, { 2024, 6 }, { 2024, 1 }, { 2024, 6 }), { 2024, 8 },
            PeriodVerdict::Refused, &PostingPeriodTexts::outsideAllowed }),
    [](const auto &info) { return std::string(info.param.name); });

// Compared to the character, including the \r line break, the space that sometimes precedes it and
// the full stop that ends only the outsideExpected texts.
TEST(PostingPeriodTexts, EachEditorFamilyHasItsOwnWords)
{
    const PostingPeriodTexts jv = PostingPeriodTexts::journalVoucher();
    EXPECT_EQ(
        jv.fiscalYearUndefined, QString("当前会计年度未定义...\r详细信息请查看 \"帐套信息\""));
    EXPECT_EQ(jv.beforeFiscalYear, QString("月份超前于当前会计年度 \r定义于 \"帐套信息\""));
    EXPECT_EQ(jv.outsideAllowed, QString("月份不在允许范围 \r定义于 \"帐套信息\""));
    EXPECT_EQ(jv.outsideExpected, QString("月份不在指定的范围 \r定义于 \"帐套信息\"."));
    EXPECT_EQ(jv.yearNotTwoDigits, QString("月份不合法...\r输入年份必须是2位数"));
    const PostingPeriodTexts doc = PostingPeriodTexts::documentFrame();
    EXPECT_EQ(doc.fiscalYearUndefined, QString("当前会计年度未定义...\r请查看 \"帐套信息\""));
    EXPECT_EQ(doc.beforeFiscalYear, QString("会计期间超前于当前会计年度 \r定义于 \"帐套信息\""));
    EXPECT_EQ(doc.outsideAllowed, QString("会计期间不在允许范围内 \r定义于\"帐套信息\""));
    EXPECT_EQ(doc.outsideExpected, QString("会计期间不在期望范围 \r定义于\"帐套信息\"."));
    EXPECT_EQ(doc.yearNotTwoDigits, QString("月份不合法...\r输入年度必须是2位数"));
}

// The editor step: refusals are errors, the warning is asked.

const PeriodSettings expectedToJune
    = settings(2024, { 2024, 1 }, { 2024, 12 }, { 2024, 1 }, { 2024, 6 });

TEST(CheckPostingPeriod, WarningAsksOkOrCancelAndOnlyOkSaves)
{
    QLineEdit period;
    const PostingPeriodTexts texts = PostingPeriodTexts::journalVoucher();
    {
        // Each block has its own script, so the two answers stay apart.
        testsupport::MessageScript script;
        script.answer(ui::Button::Ok);
        // 2024/7 is within the allowed end 2024/12 but past the expected end 2024/6, which leaves
        // just the warning.
        EXPECT_NO_THROW(core::CheckPostingPeriod(expectedToJune, 2024, 7, texts, &period));
        const ui::MessageRequest asked = script.lastMessage();
        EXPECT_EQ(asked.text, texts.outsideExpected);
        EXPECT_EQ(asked.caption, QString("警告"));
        EXPECT_EQ(asked.buttons, ui::Button::Ok | ui::Button::Cancel);
        // With Cancel as the default, a reflexive Enter does not let the period through.
        EXPECT_EQ(asked.defaultButton, ui::Button::Cancel);
        EXPECT_EQ(asked.icon, ui::Icon::Warning);
    }
    {
        testsupport::MessageScript script;
        script.answer(ui::Button::Cancel);
        // Cancelling is reported by exception, not by a return value, so a caller's save stops
        // unless it catches ui::Abort.
        EXPECT_THROW(core::CheckPostingPeriod(expectedToJune, 2024, 7, texts, &period), ui::Abort);
    }
}

TEST(CheckPostingPeriod, RefusalIsAnErrorOnThePeriodBoxWithoutAQuestion)
{
    QLineEdit period;
    testsupport::MessageScript script;
    try {
        // 2025/1 passes the fiscal year test, being later than 2024, and fails on the allowed end
        // 2024/12.
        core::CheckPostingPeriod(
            expectedToJune, 2025, 1, PostingPeriodTexts::documentFrame(), &period);
        // FAIL() returns from the test instead of throwing, so the handler below does not see it.
        FAIL() << "a period after the allowed end was accepted";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), PostingPeriodTexts::documentFrame().outsideAllowed);
        EXPECT_EQ(e.focusWidget(), &period);
    }
    EXPECT_TRUE(script.asked().empty());
    // No answer is scripted here: 2024/6 is exactly the expected end and must pass without a
    // question.
    EXPECT_NO_THROW(core::CheckPostingPeriod(
        expectedToJune, 2024, 6, PostingPeriodTexts::journalVoucher(), &period));
}

// Year box and new-document period.

TEST(TwoDigitYear, TypedTextBecomesAFullYear)
{
    using core::TwoDigitYear;
    struct Row
    {
        const char *text;
        TwoDigitYear::Status status;
        int year;
    };
    // The century turns at 50: 49 gives 2049 and 50 gives 1950. Blank text counts as cleared
    // rather than invalid, and 100 is rejected, not wrapped round to 0.
    const Row rows[] = {
        { "", TwoDigitYear::Cleared, 0 },
        { "  ", TwoDigitYear::Cleared, 0 },
        { "0", TwoDigitYear::Accepted, 2000 },
        { "49", TwoDigitYear::Accepted, 2049 },
        { "50", TwoDigitYear::Accepted, 1950 },
        { "99", TwoDigitYear::Accepted, 1999 },
        { "07", TwoDigitYear::Accepted, 2007 },
        { "100", TwoDigitYear::OutOfRange, 0 },
        { "123", TwoDigitYear::OutOfRange, 0 },
        { "-1", TwoDigitYear::OutOfRange, 0 },
        { "2a", TwoDigitYear::NotANumber, 0 },
    };
    for (const Row &r : rows) {
        const TwoDigitYear y = core::readTwoDigitYear(QString::fromUtf8(r.text));
        EXPECT_EQ(y.status, r.status) << r.text;
        // The year is 0 for every status but Accepted, while a typed "0" gives 2000.
        EXPECT_EQ(y.year, r.year) << r.text;
    }
    // The reverse direction keeps the leading zero, so 2005 shows as "05".
    EXPECT_EQ(core::twoDigitYearText(2024), QString("24"));
    EXPECT_EQ(core::twoDigitYearText(2005), QString("05"));
    EXPECT_EQ(core::twoDigitYearText(1999), QString("99"));
    EXPECT_EQ(core::notAnIntegerText("2a"), QString("'2a' is not a valid integer value"));
}

TEST(DefaultPostingPeriod, EachPartFallsBackToTodayWhenNotAboveZero)
{
    // A fixed date whose year and month differ from the company values in the rows, so each result
    // shows where its parts came from.
    const QDate today(2031, 8, 20);
    struct Row
    {
        YearPeriod company, expected;
    };
    // Year and period fall back separately: { 0, 5 } keeps period 5 and takes 2031, while { 2024,
    // 0 } keeps the year and takes month 8. Negative parts count as unset too.
    const Row rows[] = {
        { { 2024, 7 }, { 2024, 7 } },
        { { 0, 5 }, { 2031, 5 } },
        { { 2024, 0 }, { 2024, 8 } },
        { { 0, 0 }, { 2031, 8 } },
        { { -1, -1 }, { 2031, 8 } },
    };
    for (const Row &r : rows) {
        PeriodSettings s;
        s.defaultPeriod = r.company;
        EXPECT_EQ(core::defaultPostingPeriod(s, today), r.expected)
            << r.company.year << "/" << r.company.period;
    }
}

} // namespace
