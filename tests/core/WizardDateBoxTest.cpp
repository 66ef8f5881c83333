// A report wizard's date box: its mask and short form per locale, the text on leaving, the day
// steps, refusals and the calendar.
#include "core/WizardDateBox.h"

#include "core/DateText.h"
#include "support/MessageScript.h"
#include "ui/CalendarForm.h"
#include "ui/DateButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts the box and a second field in one shown window, with a fixed today, so a test can enter and
// leave the box by moving the focus between the two.
class WizardDateBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The date locale is global, so the present one is kept and put back in TearDown;
        // otherwise a locale set in one test would carry into the next.
        saved = core::dateLocale();
        core::setTodayOverride(QDate(2031, 6, 15));
        host = std::make_unique<QWidget>();
        // The host owns both children, so box and other are plain pointers that are valid only
        // until host is reset.
        box = new core::WizardDateBox(host.get());
        box->setCaption(QStringLiteral("日期报表"));
        other = new QLineEdit(host.get());
        host->show();
        // Qt gives keyboard focus only inside the active window. Starting on the other field makes
        // a later box->setFocus() a real entry, with its focus event.
        QApplication::setActiveWindow(host.get());
        other->setFocus();
    }
    void TearDown() override
    {
        // The widgets go first, while the locale and the day they were used with are still in
        // force.
        host.reset();
        core::setDateLocale(saved);
        core::setTodayOverride(QDate());
    }

    core::DateLocale saved;
    std::unique_ptr<QWidget> host;
    core::WizardDateBox *box = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(WizardDateBoxTest, MaskAndShortFormFollowTheLocale)
{
    // The parts follow the order of the format, but each is two digits wide, so 9 February 2031 is
    // 02/09/31 under M/d/yyyy. In a Qt mask 9 needs a digit, 0 permits one, and the part after the
    // semicolon is the blank character.
    const struct
    {
        const char *format;
        char separator;
        const char *mask;
        const char *text;
    } cases[] = {
        { "yyyy-MM-dd", '-', "99-00-00;_", "31-02-09" },
        { "M/d/yyyy", '/', "00/00/99;_", "02/09/31" },
        { "dd.MM.yyyy", '.', "00.00.99;_", "09.02.31" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        core::setDateLocale({ QString::fromLatin1(c.format), QLatin1Char(c.separator) });
        EXPECT_EQ(core::WizardDateBox::editMask(), QString::fromLatin1(c.mask));
        EXPECT_EQ(core::WizardDateBox::editText(QDate(2031, 2, 9)), QString::fromLatin1(c.text));
        // What the box shows is what it reads back.
        box->setDate(QDate(2020, 1, 1));
        // Entering sets the mask for this row's locale before the text goes in. The box held 1
        // January 2020 until now, so a read() that did nothing would be noticed.
        box->setFocus();
        box->setText(QString::fromLatin1(c.text));
        box->read();
        EXPECT_EQ(box->date(), QDate(2031, 2, 9));
        // Leaving here lets the next row enter the box afresh and pick up its own mask.
        other->setFocus();
    }
}

TEST_F(WizardDateBoxTest, EnteringMasksLeavingShowsTheDayMonthAndYear)
{
    core::setDateLocale({ QStringLiteral("M/d/yyyy"), u'/' });
    box->setDate(QDate(2031, 6, 15));
    // Without the focus the box shows day, month name and short year, which the digit mask could
    // not hold; that is why the mask must be off.
    EXPECT_EQ(box->text(), QStringLiteral("15 6月 31"));
    EXPECT_TRUE(box->inputMask().isEmpty());

    box->setFocus();
    EXPECT_EQ(box->inputMask(), QStringLiteral("00/00/99;_"));
    EXPECT_EQ(box->text(), QStringLiteral("06/15/31"));
    EXPECT_EQ(box->selectedText(), box->text());
    // Year 00 is read as 2000, which has a 29 February; 1900 has none, so a wrong century would be
    // refused.
    box->setText(QStringLiteral("02/29/00"));
    other->setFocus();
    EXPECT_EQ(box->date(), QDate(2000, 2, 29));
    EXPECT_TRUE(box->inputMask().isEmpty());
    EXPECT_EQ(box->text(), QStringLiteral("29 2月 00"));
}

TEST_F(WizardDateBoxTest, TextThatIsNoDateKeepsTheFocusAndTheDate)
{
    // The script must exist before the focus moves, because the message comes up during that move.
    testsupport::MessageScript script;
    box->setDate(QDate(2031, 6, 1));
    box->setFocus();
    // Read year first, this is 30 February 2031, a day that does not exist.
    box->setText(QStringLiteral("31-02-30"));
    other->setFocus();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.lastMessage().text.contains(QStringLiteral("is not a valid date")));
    // After the refusal the box is still being edited: the focus is back, the mask is still on,
    // and the earlier date stands.
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->date(), QDate(2031, 6, 1));
    EXPECT_FALSE(box->inputMask().isEmpty());
}

TEST_F(WizardDateBoxTest, PlusAndMinusStepADayFromTheTypedDateOrToday)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Plus);
    EXPECT_EQ(box->date(), QDate(2031, 6, 16)); // no date: today, then a day on
    // The typed text is read before the step. Stepping the stored 16 June would give 15 June,
    // while 1 March less a day is 28 February, as 2031 is no leap year.
    box->setText(QStringLiteral("31-03-01"));
    QTest::keyClick(box, Qt::Key_Minus);
    EXPECT_EQ(box->date(), QDate(2031, 2, 28));
    EXPECT_EQ(box->text(), QStringLiteral("31-02-28"));
}

TEST_F(WizardDateBoxTest, TheCalendarOpensOnTheTypedDateFromButtonDoubleClickAndCtrlEnter)
{
    testsupport::MessageScript script;
    box->setDate(QDate(2031, 6, 1));
    box->setFocus();
    // Typed but not yet read, so the stored date is still 1 June; the picker has to open on 20
    // May.
    box->setText(QStringLiteral("31-05-20"));
    // The answer is set up before the click because the dialog opens and closes inside it.
    script.dialogOf<ui::TfrmCalendar>([](ui::TfrmCalendar &picker) {
        EXPECT_EQ(picker.GetDate(), QDate(2031, 5, 20));
        picker.SetDate(QDate(2031, 4, 1));
        picker.btnOK->click();
    });
    box->button()->click();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked().back().dialogTitle, QStringLiteral("日期报表"));
    EXPECT_EQ(box->date(), QDate(2031, 4, 1));
    // The box is still being edited after the pick, so the new date appears in the short masked
    // form and is selected.
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), QStringLiteral("31-04-01"));
    EXPECT_EQ(box->selectedText(), box->text());

    // Cancel keeps the date; Ctrl+Enter and a double click open it too.
    script.dialog(QDialog::Rejected);
    // Each opening needs an answer of its own queued first. With the button's dialog that makes
    // three in all.
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    script.dialog(QDialog::Rejected);
    QTest::mouseDClick(box, Qt::LeftButton);
    EXPECT_EQ(script.asked().size(), 3u);
    EXPECT_EQ(box->date(), QDate(2031, 4, 1));
}

} // namespace
