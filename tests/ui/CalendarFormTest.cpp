// The date picker: keys, month buttons, clicks in the month, its title, and the calling order
// its callers follow.
#include "ui/CalendarForm.h"
#include "support/MessageScript.h"
#include "ui/DateButton.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Drives the date picker with real Qt key and mouse events and checks the date, title and dialog
// result that come out. Table-driven cases send keys and cell clicks to the table view inside the
// calendar widget, while plain tests press the buttons. Where the picker runs as a modal dialog,
// its handler is queued on a MessageScript first, because the call that runs it returns only after
// the dialog closes. The last tests open it through a DateButton, with one fixture member standing
// as the stored date.
struct KeyCase
{
    const char *name;
    QDate from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QDate to;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// KeyCase; a failure then prints the case name instead of raw bytes.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalendarKeys : public ::testing::TestWithParam<KeyCase>
{
};

// The keys reach the picker before the month grid, which has the focus.
TEST_P(CalendarKeys, MoveTheDate)
{
    const KeyCase &c = GetParam();
    ui::TfrmCalendar calendar;
    calendar.SetDate(c.from);
    calendar.show();
    QTest::keyClick(calendar.Calendar1->findChild<QTableView *>(), c.key, c.modifiers);
    EXPECT_EQ(calendar.GetDate(), c.to);
    // A navigation key must not close the picker, unlike Enter and Escape further down.
    EXPECT_TRUE(calendar.isVisible());
}

// A month step keeps the day where the target month has it and otherwise falls to the month's last
// day: 31 March gives 28 February in 2023 and 29 February in 2024. Shift turns Left into a single
// day even with Ctrl held. Up and Down move seven days with or without Ctrl, so 5 March 2024 goes
// back to 27 February across the leap day.
INSTANTIATE_TEST_SUITE_P(Keys, CalendarKeys,
    ::testing::Values(KeyCase { "CtrlLeftFromMarch31ToFebruaryEnd", { 2023, 3, 31 }, Qt::Key_Left,
                          Qt::ControlModifier, { 2023, 2, 28 } },
        KeyCase { "CtrlLeftInALeapYear", { 2024, 3, 31 }, Qt::Key_Left, Qt::ControlModifier,
            { 2024, 2, 29 } },
        KeyCase { "CtrlRightKeepsTheDayWhereItExists", { 2024, 1, 15 }, Qt::Key_Right,
            Qt::ControlModifier, { 2024, 2, 15 } },
        KeyCase { "CtrlRightFromJanuary31", { 2023, 1, 31 }, Qt::Key_Right, Qt::ControlModifier,
            { 2023, 2, 28 } },
        KeyCase { "CtrlLeftAcrossTheYear", { 2024, 1, 10 }, Qt::Key_Left, Qt::ControlModifier,
            { 2023, 12, 10 } },
        KeyCase { "ShiftLeftIsOneDay", { 2024, 3, 31 }, Qt::Key_Left, Qt::ShiftModifier,
            { 2024, 3, 30 } },
        KeyCase { "CtrlShiftLeftIsOneDay", { 2024, 3, 31 }, Qt::Key_Left,
            Qt::ControlModifier | Qt::ShiftModifier, { 2024, 3, 30 } },
        KeyCase {
            "LeftFromTheFirst", { 2024, 3, 1 }, Qt::Key_Left, Qt::NoModifier, { 2024, 2, 29 } },
        KeyCase {
            "RightFromTheLast", { 2023, 12, 31 }, Qt::Key_Right, Qt::NoModifier, { 2024, 1, 1 } },
        KeyCase { "UpIsAWeekBack", { 2024, 3, 5 }, Qt::Key_Up, Qt::NoModifier, { 2024, 2, 27 } },
        KeyCase { "CtrlUpIsAWeekBackToo", { 2024, 3, 5 }, Qt::Key_Up, Qt::ControlModifier,
            { 2024, 2, 27 } },
        KeyCase { "DownIsAWeekOn", { 2024, 2, 27 }, Qt::Key_Down, Qt::NoModifier, { 2024, 3, 5 } },
        KeyCase { "CtrlDownIsAWeekOnToo", { 2024, 2, 27 }, Qt::Key_Down, Qt::ControlModifier,
            { 2024, 3, 5 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Calendar, MonthButtonsAndTitle)
{
    // The default locale is process-wide and decides the language of the title, so it is set
    // before the picker exists.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    ui::TfrmCalendar calendar;
    calendar.SetDate(QDate(2024, 3, 31));
    EXPECT_EQ(calendar.lblTitle->text(), QStringLiteral("三月, 2024"));
    calendar.btnPrevMonth->click();
    EXPECT_EQ(calendar.GetDate(), QDate(2024, 2, 29));
    EXPECT_EQ(calendar.lblTitle->text(), QStringLiteral("二月, 2024"));
    // The day lost by clamping is not remembered: 31 March went to 29 February, and two steps on
    // give 29 April, not 30 April.
    calendar.btnNextMonth->click();
    calendar.btnNextMonth->click();
    EXPECT_EQ(calendar.GetDate(), QDate(2024, 4, 29));
    QLocale::setDefault(QLocale::c());
    // The title follows the default locale in force when the date is set, so the picker built
    // under the Chinese locale now names the month in English.
    calendar.SetDate(QDate(2009, 12, 1));
    EXPECT_EQ(calendar.lblTitle->text(), QStringLiteral("December, 2009"));
}

TEST(Calendar, DesignedAsTheProgramsPicker)
{
    EXPECT_EQ(ui::calendarForm()->objectName(), QStringLiteral("frmCalendar"));
    // Both calls must yield the same object: the program shares one picker.
    EXPECT_EQ(ui::calendarForm(), ui::calendarForm());
    ui::TfrmCalendar calendar;
    EXPECT_EQ(calendar.windowTitle(), QStringLiteral("日历"));
    EXPECT_EQ(calendar.Calendar1->firstDayOfWeek(), Qt::Sunday);
    EXPECT_TRUE(calendar.btnOK->isDefault());
    EXPECT_EQ(calendar.btnOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(calendar.btnCancel->text(), QStringLiteral("&Cancel"));
    // Masking with Qt::TabFocus tests that one bit; the buttons may still take focus in other
    // ways, but Tab must not reach them.
    EXPECT_EQ(calendar.btnOK->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_EQ(calendar.btnCancel->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_EQ(calendar.GetDate(), QDate::currentDate());
}

// A click anywhere in the month grid closes the picker with OK; only a day of the month shown
// changes the date. The grid of March 2024 (weeks from Sunday): row 0 holds the day names, row 1
// starts with 25 to 29 February, row 6 ends with 1 to 6 April.
struct ClickCase
{
    const char *name;
    int row;
    int column;
    // The date expected afterwards; it stays at the starting 20 March when the cell is not a day
    // of March.
    QDate chosen;
};

void PrintTo(const ClickCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalendarClick : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(CalendarClick, ClosesWithOK)
{
    const ClickCase &c = GetParam();
    ui::TfrmCalendar calendar;
    // No case clicks on the 20th, so a kept date cannot be mistaken for a chosen one.
    calendar.SetDate(QDate(2024, 3, 20));
    testsupport::MessageScript script;
    script.dialog([&c](QDialog &d) {
        // The cast holds because the only dialog run here is the TfrmCalendar passed to ui::exec
        // below.
        auto &cal = static_cast<ui::TfrmCalendar &>(d);
        auto *view = cal.Calendar1->findChild<QTableView *>();
        const QRect cell = view->visualRect(view->model()->index(c.row, c.column));
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(ui::exec(calendar), QDialog::Accepted);
    EXPECT_EQ(calendar.GetDate(), c.chosen);
}

// Columns count from Sunday as 0. Row 3 holds 10 to 16 March, so column 5 is Friday the 15th; row
// 6 starts with 31 March, so its column 3 is 3 April and leaves the date alone.
INSTANTIATE_TEST_SUITE_P(Cells, CalendarClick,
    ::testing::Values(ClickCase { "ADayChoosesIt", 3, 5, { 2024, 3, 15 } },
        ClickCase { "TheFirstOfTheMonth", 1, 5, { 2024, 3, 1 } },
        ClickCase { "APreviousMonthsCellIsBlank", 1, 0, { 2024, 3, 20 } },
        ClickCase { "ANextMonthsCellIsBlank", 6, 3, { 2024, 3, 20 } },
        ClickCase { "TheRowOfDayNames", 0, 2, { 2024, 3, 20 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Calendar, EnterChoosesOKAndEscapeCancel)
{
    ui::TfrmCalendar calendar;
    testsupport::MessageScript script;
    // The same picker runs twice, so a dialog closed by Enter must be able to open again and
    // report its own new result.
    for (auto [key, result] : { std::pair { Qt::Key_Return, int(QDialog::Accepted) },
             std::pair { Qt::Key_Escape, int(QDialog::Rejected) } }) {
        script.dialog([key = key](QDialog &d) { // clang 14 cannot capture a structured binding
            QTest::keyClick(
                static_cast<ui::TfrmCalendar &>(d).Calendar1->findChild<QTableView *>(), key);
        });
        EXPECT_EQ(ui::exec(calendar), result);
    }
}

// A document editor's date box and the button beside it, as the editors will wire them.
class DatePicking : public ::testing::Test
{
protected:
    DatePicking()
    {
        // The form is the parent of the three widgets and deletes them; the fixture's pointers
        // only borrow them.
        editInvoiceDate = new QLineEdit(&form);
        other = new QLineEdit(&form);
        button = new ui::DateButton(editInvoiceDate, &form);
        button->setCaption(QStringLiteral("单据日期"));
        // The button reads and writes the same member: the source lambda supplies the date to open
        // on, and the dateChosen handler stores the result.
        button->setDateSource([this] { return stored; });
        QObject::connect(
            button, &ui::DateButton::dateChosen, &form, [this](QDate d) { stored = d; });
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(editInvoiceDate);
        layout->addWidget(other);
        layout->addWidget(button);
        editInvoiceDate->setText(QStringLiteral("2024-03-20"));
        form.show();
        // Focus starts on the other box, so finding it on the date box later proves that the
        // button moved it.
        other->setFocus();
    }

    QWidget form;
    QLineEdit *editInvoiceDate;
    QLineEdit *other;
    ui::DateButton *button;
    // Starts as a null date, which stands for a document without one.
    QDate stored;
    QDate presetSeen;
    QString captionSeen;
};

TEST_F(DatePicking, AnEmptyDateOpensOnTodayAndOKStoresTheChoice)
{
    testsupport::MessageScript script;
    script.dialogOf<ui::TfrmCalendar>([this](ui::TfrmCalendar &c) {
        presetSeen = c.GetDate();
        captionSeen = c.windowTitle();
        c.SetDate(QDate(2024, 5, 6));
        c.btnOK->click();
    });
    button->click();
    // The box shows 2024-03-20 while the stored date is null, so opening on today proves that the
    // date source decides and not the text.
    EXPECT_EQ(presetSeen, QDate::currentDate());
    EXPECT_EQ(captionSeen, QStringLiteral("单据日期"));
    EXPECT_EQ(stored, QDate(2024, 5, 6));
    EXPECT_EQ(form.focusWidget(), editInvoiceDate);
    EXPECT_EQ(editInvoiceDate->selectedText(), editInvoiceDate->text());
}

TEST_F(DatePicking, CancelLeavesTheDateButStillFocusesTheBox)
{
    stored = QDate(2024, 3, 20);
    testsupport::MessageScript script;
    script.dialogOf<ui::TfrmCalendar>([this](ui::TfrmCalendar &c) {
        presetSeen = c.GetDate();
        c.SetDate(QDate(2024, 5, 6));
        c.btnCancel->click();
    });
    // Calls pick() directly instead of clicking; it too returns after the dialog has closed.
    button->pick();
    EXPECT_EQ(presetSeen, QDate(2024, 3, 20));
    // The picker was moved to 6 May before Cancel, so this shows that its date is dropped and not
    // passed on.
    EXPECT_EQ(stored, QDate(2024, 3, 20));
    EXPECT_EQ(form.focusWidget(), editInvoiceDate);
    EXPECT_EQ(editInvoiceDate->selectedText(), QStringLiteral("2024-03-20"));
}

} // namespace
