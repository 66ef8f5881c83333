// The report wizards' shared routines: period, year and date boxes, chosen keys, the period text.
#include "core/ReportWizard.h"
#include "core/DateText.h"
#include "ui/Errors.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// One typed text and the reading expected of it. Zero can stand for a refusal because no accepted
// reading is 0: months run from 1 to 12, and the year text "00" gives 2000.
struct WizardEntryCase
{
    const char *text;
    int value; // 0: refused
    // Set for text that is no number, such as "x", "ab" or an empty month; a number out of range,
    // such as "13", leaves it clear.
    bool zeroed;
};

TEST(ReportWizard, PeriodAndYearTextsWithEachWizardsMessages)
{
    const WizardEntryCase periods[]
        = { { "1", 1, false }, { "12", 12, false }, { " 7 ", 7, false }, { "0", 0, false },
              { "13", 0, false }, { "-2", 0, false }, { "x", 0, true }, { "", 0, true } };
    // Two digits pick the century: 00 to 49 fall in 20xx and 50 to 99 in 19xx, so "49" gives 2049
    // and "50" gives 1950. Letters count as 0, which is a valid year (2000) but no valid month, so
    // "ab" is accepted here while "x" is refused above.
    const WizardEntryCase years[] = { { "31", 2031, false }, { "50", 1950, false },
        { "49", 2049, false }, { "00", 2000, false }, { "99", 1999, false }, { "ab", 2000, true },
        { "2031", 0, false }, { "100", 0, false }, { "-1", 0, false } };
    // The refusal is the very text passed in, so both wizards' texts run through the same rows.
    for (const core::WizardTexts *texts :
        { &core::salesWizardTexts(), &core::partyWizardTexts() }) {
        for (const WizardEntryCase &c : periods) {
            const core::EntryReading r
                = core::readPeriodText(QString::fromLatin1(c.text), texts->period);
            // An absent value turns into 0, the table's mark for a refusal.
            EXPECT_EQ(r.value.value_or(0), c.value) << c.text;
            EXPECT_EQ(r.zeroed, c.zeroed) << c.text;
            EXPECT_EQ(r.refusal, c.value ? QString() : texts->period) << c.text;
        }
        for (const WizardEntryCase &c : years) {
            const core::EntryReading r
                = core::readYearText(QString::fromLatin1(c.text), texts->year);
            EXPECT_EQ(r.value.value_or(0), c.value) << c.text;
            EXPECT_EQ(r.zeroed, c.zeroed) << c.text;
            EXPECT_EQ(r.refusal, c.value ? QString() : texts->year) << c.text;
        }
    }
    // The two sets differ only in the spaces around the numbers, so each text is compared whole,
    // its bare \r included.
    EXPECT_EQ(core::salesWizardTexts().period, QStringLiteral("月份必须在 1 和 12之间"));
    EXPECT_EQ(
        core::salesWizardTexts().year, QStringLiteral("月份不合法...\r输入年份必须是 2 位数"));
    EXPECT_EQ(core::partyWizardTexts().period, QStringLiteral("月份必须在1和12之间"));
    EXPECT_EQ(core::partyWizardTexts().year, QStringLiteral("月份不合法...\r输入年份必须是2位数"));
}

TEST(ReportWizard, EditBoxesKeepTheOldValueOnRefusal)
{
    QLineEdit edit;
    int period = 4;
    edit.setText(QStringLiteral("zz"));
    // Caught by hand because the text of the error matters too, not just its type.
    try {
        core::ReadPeriodEdit(period, &edit, core::salesWizardTexts().period);
        ADD_FAILURE() << "letters accepted as a month";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), core::salesWizardTexts().period);
    }
    EXPECT_EQ(period, 4);
    // Letters leave a selected "0" in the box, although the caller's month stays at 4.
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("0"));
    edit.setText(QStringLiteral("11"));
    core::ReadPeriodEdit(period, &edit, core::salesWizardTexts().period);
    EXPECT_EQ(period, 11);

    int year = 2026;
    edit.setText(QStringLiteral("2031"));
    EXPECT_THROW(core::ReadYearEdit(year, &edit, core::partyWizardTexts().year), ui::UserError);
    EXPECT_EQ(year, 2026);
    // Letters do not throw for a year: they read as 0, which gives 2000 and overwrites the 2026
    // kept after the refusal above.
    edit.setText(QStringLiteral("xy"));
    core::ReadYearEdit(year, &edit, core::partyWizardTexts().year);
    EXPECT_EQ(year, 2000);
}

// Fixes the date format and the current day, so the results do not hang on the machine or the day
// of the run. With the month first, "11/03/31" is 3 November 2031.
class ParseDateEditTable : public testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = core::dateLocale();
        core::setDateLocale({ QStringLiteral("MM/dd/yyyy"), u'/' });
        core::setTodayOverride(QDate(2026, 6, 15));
    }
    void TearDown() override
    {
        // These settings outlive a test, so the earlier locale has to be put back for the tests
        // that follow.
        core::setDateLocale(saved_);
        core::setTodayOverride(QDate());
    }

private:
    core::DateLocale saved_;
};

TEST_F(ParseDateEditTable, CenturyWindowAndTheLeapDayOfYearZero)
{
    struct Case
    {
        const char *text;
        QDate expected; // null: refused
    };
    // Four-digit years are moved by a century as well when they fall outside the window: 1931
    // becomes 2031 and 2052 becomes 1952, while 1950 and 2050 both stay. Year "00" must mean 2000,
    // a leap year, for 29 February to exist.
    const Case cases[] = {
        { "02/29/00", QDate(2000, 2, 29) },
        { " 2/29/00", QDate(2000, 2, 29) },
        { "11/03/31", QDate(2031, 11, 3) },
        { "11/03/1931", QDate(2031, 11, 3) },
        { "11/03/2052", QDate(1952, 11, 3) },
        { "11/03/2050", QDate(2050, 11, 3) },
        { "11/03/1950", QDate(1950, 11, 3) },
        { "02/30/01", QDate() },
        { "13/01/24", QDate() },
        { "__/__/__", QDate() },
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(core::parseDateText(text).value_or(QDate()), c.expected) << c.text;
        QLineEdit edit;
        edit.setText(text);
        // No row expects this date, so both a stored result and an untouched variable show up.
        QDate date(2026, 1, 1);
        if (c.expected.isValid()) {
            core::ParseDateEdit(date, &edit);
            EXPECT_EQ(date, c.expected) << c.text;
        } else {
            EXPECT_THROW(core::ParseDateEdit(date, &edit), ui::UserError) << c.text;
            EXPECT_EQ(date, QDate(2026, 1, 1)) << c.text;
        }
    }
}

TEST(ReportWizard, SelectedKeysPeriodAndPeriodText)
{
    QComboBox box;
    box.addItem(QStringLiteral("零"), qint64(0));
    box.addItem(QStringLiteral("七"), qint64(7));
    box.addItem(QStringLiteral("无"), QVariant());
    box.setCurrentIndex(-1);
    // No selection, key 0 and an entry without a key all give 0 here; chosenKey, tested below,
    // tells them apart.
    EXPECT_EQ(core::selectedKey(&box), 0);
    box.setCurrentIndex(1);
    EXPECT_EQ(core::selectedKey(&box), 7);
    box.setCurrentIndex(0);
    EXPECT_EQ(core::selectedKey(&box), 0);
    box.setCurrentIndex(2);
    EXPECT_EQ(core::selectedKey(&box), 0);

    core::WizardPeriod period;
    // Zero defaults fall back to the date passed in, here June 2026; the non-zero ones further
    // down win over it.
    period.setDefaults(0, 0, QDate(2026, 6, 15));
    EXPECT_EQ(period.GetPeriod(), 6);
    EXPECT_EQ(period.GetYear(), 2026);
    period.setDefaults(11, 2031, QDate(2026, 6, 15));
    EXPECT_EQ(period.GetPeriod(), 11);
    EXPECT_EQ(period.GetYear(), 2031);

    EXPECT_EQ(core::periodText(9, 2031), QStringLiteral("09/2031"));
    EXPECT_EQ(core::periodText(10, 2031), QStringLiteral("10/2031"));
}

// A report's choice: key 0 is a key, an entry without a key or no entry is none.
TEST(ReportWizard, ChosenKeyTellsKeyZeroFromNone)
{
    QComboBox box;
    box.addItem(QStringLiteral("零"), qint64(0));
    box.addItem(QStringLiteral("七"), qint64(7));
    box.addItem(QStringLiteral("无"), QVariant());
    const struct
    {
        int index;
        std::optional<qint64> key;
    } cases[] = { { -1, std::nullopt }, { 0, 0 }, { 1, 7 }, { 2, std::nullopt } };
    for (const auto &c : cases) {
        box.setCurrentIndex(c.index);
        EXPECT_EQ(core::chosenKey(&box), c.key) << c.index;
    }
    // A missing box counts as no choice, so a null pointer is allowed.
    EXPECT_EQ(core::chosenKey(nullptr), std::nullopt);
}

} // namespace
