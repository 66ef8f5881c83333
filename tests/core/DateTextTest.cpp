/*
 * Checks the conversion between dates and typed text in both directions, together with the
 * process-wide settings it falls back on. Rows of DateCase feed one parameterised test, which
 * hands the text, a locale and the fixed day typedOn to core::TextToDate and compares either the
 * date or the whole error. Those rows pass locale and day explicitly, so they do not depend on
 * process state. The DateDefaults tests use the shorter calls, which read a shared locale and a
 * shared "today"; their fixture restores both after each test, so the order of tests does not
 * matter.
 */
#include "core/DateText.h"

#include <gtest/gtest.h>

namespace {

// No third member is given here, so '/' is the one separator this locale takes: "1-2-2020" is
// refused under it.
const core::DateLocale mdy { QStringLiteral("M/d/yyyy"), u'/' };
const core::DateLocale dmy { QStringLiteral("dd/MM/yyyy"), u'/' };
const core::DateLocale ymd { QStringLiteral("yyyy-MM-dd"), u'-' };
// The program's own: shown 2026-02-28, also typed 2026/2/28 or 2026.2.28.
const core::DateLocale chinese { QStringLiteral("yyyy-MM-dd"), u'-', QStringLiteral("/.") };
// Passed in place of the clock so that the expected dates stay true in any year: "1/2" takes its
// year from here and becomes 2026-01-02.
const QDate typedOn(2026, 3, 15);

// Compared as strings so that a failure prints readable dates; a null date becomes an empty
// string.
std::string iso(const QDate &date)
{
    return date.toString(Qt::ISODate).toStdString();
}

struct DateCase
{
    const char *name;
    const core::DateLocale *locale;
    const char *text;
    QDate expected; // null: the text is refused
    // This can differ from the typed text, because the error quotes the text after its year was
    // rewritten: "29/02/00" is reported as "29/02/2000". Accepted rows leave it empty.
    const char *failedText = ""; // the text the error names
};

class TextToDateTable : public testing::TestWithParam<DateCase>
{
};

// The row's expected date picks the branch: a valid one must be returned, a null one means that
// DateConversionError must be thrown. Another exception type is not caught here and fails the
// test.
TEST_P(TextToDateTable, ReadsWithTheCenturyRule)
{
    const DateCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (c.expected.isValid()) {
        EXPECT_EQ(iso(core::TextToDate(text, *c.locale, typedOn)), iso(c.expected));
        return;
    }
    try {
        const QDate got = core::TextToDate(text, *c.locale, typedOn);
        // Reached only when the text was accepted; FAIL ends the test and shows the date that came
        // back.
        FAIL() << "accepted as " << iso(got);
    } catch (const core::DateConversionError &e) {
        const QString expected = QStringLiteral("'%1' is not a valid date").arg(c.failedText);
        EXPECT_EQ(e.message().toStdString(), expected.toStdString());
        EXPECT_EQ(e.text().toStdString(), c.failedText);
        EXPECT_EQ(std::string(e.what()), expected.toStdString());
    }
}

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Years 1900 to 1949 move forward a century and those from 2051 on move back one, once only: 2160
// becomes 2060 and is not moved again. Years before 1900 and from 1950 to 2050 stay. A two-digit
// 60 first becomes 2060 in the window and then 1960; 50 becomes 2050 and stays. The result is
// checked again after the move: 2/29/2400 is a real day, but 2300 is no leap year, so the error
// names 2/29/2300.
INSTANTIATE_TEST_SUITE_P(MonthDayYear, TextToDateTable,
    testing::Values(DateCase { "LeapDayOfTwoThousand", &mdy, "02/29/00", d(2000, 2, 29) },
        DateCase { "DayFirstLeapFormRefused", &mdy, "29/02/00", {}, "29/02/2000" },
        DateCase { "NineteenTwentyMovesForward", &mdy, "1/2/1920", d(2020, 1, 2) },
        DateCase { "NineteenHundred", &mdy, "1/2/1900", d(2000, 1, 2) },
        DateCase { "NineteenFortyNine", &mdy, "1/2/1949", d(2049, 1, 2) },
        DateCase { "NineteenFiftyStays", &mdy, "1/2/1950", d(1950, 1, 2) },
        DateCase { "TwentyFiftyStays", &mdy, "1/2/2050", d(2050, 1, 2) },
        DateCase { "TwentyFiftyOneMovesBack", &mdy, "1/2/2051", d(1951, 1, 2) },
        DateCase { "TwentySixtyMovesBack", &mdy, "1/2/2060", d(1960, 1, 2) },
        DateCase { "BeforeNineteenHundredStays", &mdy, "1/2/1899", d(1899, 1, 2) },
        DateCase { "TwentyOneFiftyMovesBack", &mdy, "1/2/2150", d(2050, 1, 2) },
        DateCase { "TwentyOneSixtyMovesOnce", &mdy, "1/2/2160", d(2060, 1, 2) },
        DateCase { "ThreeDigitYearAsWritten", &mdy, "1/2/020", d(20, 1, 2) },
        // two-digit years: window 1976..2075 in 2026, then the century rule
        DateCase { "TwoDigitSixty", &mdy, "1/2/60", d(1960, 1, 2) },
        DateCase { "TwoDigitSeventyFive", &mdy, "1/2/75", d(1975, 1, 2) },
        DateCase { "TwoDigitSeventySix", &mdy, "1/2/76", d(1976, 1, 2) },
        DateCase { "TwoDigitFifty", &mdy, "1/2/50", d(2050, 1, 2) },
        DateCase { "TwoDigitFiftyOne", &mdy, "1/2/51", d(1951, 1, 2) },
        DateCase { "TwoDigitTwentySix", &mdy, "01/02/26", d(2026, 1, 2) },
        DateCase { "Blanks", &mdy, " 1 / 2 / 2020 ", d(2020, 1, 2) },
        DateCase { "TwoNumbersCurrentYear", &mdy, "1/2", d(2026, 1, 2) },
        DateCase { "SeparatorWithoutYear", &mdy, "1/2/", {}, "1/2/" },
        DateCase { "Empty", &mdy, "", {}, "" }, DateCase { "Blank", &mdy, "  ", {}, "  " },
        DateCase { "MonthThirteen", &mdy, "13/1/2020", {}, "13/1/2020" },
        DateCase { "NotLeap", &mdy, "2/29/2100", {}, "2/29/2100" },
        DateCase { "RebuiltTextInvalid", &mdy, "2/29/2400", {}, "2/29/2300" },
        DateCase { "WrongSeparator", &mdy, "1-2-2020", {}, "1-2-2020" },
        DateCase { "TrailingText", &mdy, "1/2/2020x", {}, "1/2/2020x" },
        DateCase { "FourNumbers", &mdy, "1/2/3/4", {}, "1/2/3/4" },
        DateCase { "Letters", &mdy, "a/b/c", {}, "a/b/c" },
        DateCase { "YearZero", &mdy, "1/2/0000", {}, "1/2/0000" }),
    [](const auto &info) { return std::string(info.param.name); });

// The order of the locale is binding: "02/29/00" is not retried with the month first, and "2/1" is
// 2 January.
INSTANTIATE_TEST_SUITE_P(DayMonthYear, TextToDateTable,
    testing::Values(DateCase { "LeapDayOfTwoThousand", &dmy, "29/02/00", d(2000, 2, 29) },
        DateCase { "MonthFirstLeapFormRefused", &dmy, "02/29/00", {}, "02/29/2000" },
        DateCase { "ThirtyFirstOfFebruary", &dmy, "31/02/2001", {}, "31/02/2001" },
        DateCase { "NineteenTwenty", &dmy, "2/1/1920", d(2020, 1, 2) },
        DateCase { "TwoDigitSixty", &dmy, "2/1/60", d(1960, 1, 2) },
        DateCase { "TwoNumbersDayFirst", &dmy, "2/1", d(2026, 1, 2) }),
    [](const auto &info) { return std::string(info.param.name); });

// With two numbers the year is the missing one, so "1-2" is month and day. In the refused leap
// forms the error shows the closing 00 written out as 2000, although this locale puts the year
// first.
INSTANTIATE_TEST_SUITE_P(YearMonthDay, TextToDateTable,
    testing::Values(DateCase { "Plain", &ymd, "2020-1-2", d(2020, 1, 2) },
        DateCase { "NineteenTwenty", &ymd, "1920-1-2", d(2020, 1, 2) },
        DateCase { "TwentyOneSixty", &ymd, "2160-1-2", d(2060, 1, 2) },
        DateCase { "TwoDigitYearFirst", &ymd, "60-1-2", d(1960, 1, 2) },
        DateCase { "TwoNumbersMonthFirst", &ymd, "1-2", d(2026, 1, 2) },
        DateCase { "MonthFirstLeapFormRefused", &ymd, "02-29-00", {}, "02-29-2000" },
        DateCase { "DayFirstLeapFormRefused", &ymd, "29-02-00", {}, "29-02-2000" }),
    [](const auto &info) { return std::string(info.param.name); });

// Any of the three separators will do, but the same one must stand in both places: "2026-2/28" is
// refused. The rewritten text keeps the typed separator, so 2400/2/29 is reported as 2300/2/29 and
// not with dashes.
INSTANTIATE_TEST_SUITE_P(TypedInChina, TextToDateTable,
    testing::Values(DateCase { "AsShown", &chinese, "2026-02-28", d(2026, 2, 28) },
        DateCase { "Slashes", &chinese, "2026/2/28", d(2026, 2, 28) },
        DateCase { "Dots", &chinese, "2026.2.28", d(2026, 2, 28) },
        DateCase { "SlashesWithZeros", &chinese, "2026/02/08", d(2026, 2, 8) },
        DateCase { "DotsTwoDigitYear", &chinese, "26.2.28", d(2026, 2, 28) },
        DateCase { "SlashesMonthAndDay", &chinese, "2/28", d(2026, 2, 28) },
        DateCase { "SlashesCenturyRule", &chinese, "1920/1/2", d(2020, 1, 2) },
        DateCase { "SlashesBlanks", &chinese, " 2026 / 2 / 28 ", d(2026, 2, 28) },
        DateCase { "MixedSeparators", &chinese, "2026-2/28", {}, "2026-2/28" },
        DateCase { "MixedTheOtherWay", &chinese, "2026/2-28", {}, "2026/2-28" },
        DateCase { "Commas", &chinese, "2026,2,28", {}, "2026,2,28" },
        DateCase { "BlanksOnly", &chinese, "2026 2 28", {}, "2026 2 28" },
        DateCase { "YearAlone", &chinese, "2026", {}, "2026" },
        DateCase { "YearAndSeparator", &chinese, "2026-", {}, "2026-" },
        DateCase { "NoSuchDaySlashes", &chinese, "2026/2/30", {}, "2026/2/30" },
        DateCase { "RebuiltWithTheTypedSeparator", &chinese, "2400/2/29", {}, "2300/2/29" },
        DateCase { "DayFirstLeapFormRefused", &chinese, "29/02/00", {}, "29/02/2000" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DateToText, WritesTheLocaleFormatAndReadsBack)
{
    const QDate date(2026, 1, 2);
    EXPECT_EQ(core::DateToText(date, mdy), QStringLiteral("1/2/2026"));
    EXPECT_EQ(core::DateToText(date, dmy), QStringLiteral("02/01/2026"));
    EXPECT_EQ(core::DateToText(date, ymd), QStringLiteral("2026-01-02"));
    // A null date is written as empty text and not as an error, while reading empty text back is
    // refused.
    EXPECT_EQ(core::DateToText(QDate(), ymd), QString());
    for (const core::DateLocale *locale : { &mdy, &dmy, &ymd }) {
        // The range stops where the century rule would begin to change years: 1949 would read back
        // as 2049. Steps of 97 days give about 380 dates per locale with varied days and months.
        for (QDate day(1950, 1, 1); day <= QDate(2050, 12, 31); day = day.addDays(97))
            ASSERT_EQ(core::TextToDate(core::DateToText(day, *locale), *locale, typedOn), day);
    }
}

// The process defaults: the Chinese year-month-day form, and today from the
// clock unless fixed.
class DateDefaults : public testing::Test
{
protected:
    // Both settings belong to the process, so values left behind would reach later tests. The
    // empty date removes the override and today() follows the clock again.
    void TearDown() override
    {
        core::setDateLocale(saved_);
        core::setTodayOverride({});
    }
    // Initialised when the fixture is built, before the test body can change the locale.
    core::DateLocale saved_ = core::dateLocale();
};

TEST_F(DateDefaults, UseTheProcessLocaleAndToday)
{
    EXPECT_EQ(core::dateLocale().shortFormat, QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(core::dateLocale().separator, QChar(u'-'));
    EXPECT_EQ(core::dateLocale().otherSeparators, QStringLiteral("/."));
    EXPECT_EQ(core::today(), QDate::currentDate());

    core::setTodayOverride(QDate(2031, 7, 1));
    EXPECT_EQ(core::today(), QDate(2031, 7, 1));
    // The locale still has the month before the day here, and the missing year comes from the
    // override: 3-4 becomes 2031-03-04.
    EXPECT_EQ(core::TextToDate(QStringLiteral("3-4")), QDate(2031, 3, 4));

    core::setDateLocale(mdy);
    EXPECT_EQ(core::TextToDate(QStringLiteral("3/4/20")), QDate(2020, 3, 4));
    EXPECT_EQ(core::DateToText(QDate(2020, 3, 4)), QStringLiteral("3/4/2020"));
}

// Digits alone typed into the masked date boxes (year-month-day and day-month-year): read in the
// mask's order whatever the locale; any other text is left to the plain reading.
TEST_F(DateDefaults, MaskedDigitsAreReadInTheMasksOrder)
{
    core::setTodayOverride(typedOn);
    struct MaskCase
    {
        const char *mask;
        const char *digits;
        QDate expected;
    };
    const MaskCase cases[] = {
        { "yyyyMMdd", "20261215", d(2026, 12, 15) },
        { "yyyyMMdd", "19200102", d(2020, 1, 2) },
        { "ddMMyy", "151226", d(2026, 12, 15) },
        { "ddMMyy", "010260", d(1960, 2, 1) },
    };
    // The expected dates are the same for all three locales, which shows that the mask and not the
    // locale decides the order.
    for (const core::DateLocale *locale : { &chinese, &dmy, &mdy }) {
        core::setDateLocale(*locale);
        for (const MaskCase &c : cases) {
            const QString text
                = core::MaskedDateText(QString::fromLatin1(c.digits), QString::fromLatin1(c.mask));
            // The returned text goes through the ordinary reading under the current locale, so the
            // century rule still applies: 19200102 gives 2020-01-02, and 010260 under ddMMyy gives
            // 1 February 1960.
            EXPECT_EQ(iso(core::TextToDate(text)), iso(c.expected))
                << c.mask << " " << c.digits << " in " << locale->shortFormat.toStdString();
        }
    }
    // The mask needs exactly eight digits. Seven, nine, a letter among them, separators or no text
    // at all come back unchanged.
    for (const char *other : { "2026-12-15", "2026121", "202612155", "2026x215", "" }) {
        EXPECT_EQ(core::MaskedDateText(QString::fromLatin1(other), QStringLiteral("yyyyMMdd")),
            QString::fromLatin1(other));
    }
}

} // namespace
