/*
 * Lets the user pick a date from a month grid by mouse or keyboard. The calendar widget's selected
 * date is the state that counts: arrow keys, month buttons and clicks change it through SetDate(),
 * and the title is rebuilt from it. An event filter takes over the mouse on the grid, so a click
 * picks a day and accepts at once, while arrow keys only move the selection until Enter accepts.
 * One shared form is created on demand by calendarForm() and can be replaced.
 */
#include "ui/CalendarForm.h"

#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
namespace ui {

namespace {

    // The month grid shows only the days of its month: the cells that Qt fills with the
    // neighbouring months' days stay blank.
    class MonthGrid final : public QCalendarWidget
    {
    public:
        using QCalendarWidget::QCalendarWidget;

    protected:
        void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
        {
            // Skipping the paint only hides the neighbouring days; their numbers stay in the
            // grid's model, so dayAt() has to rule them out again.
            if (date.month() == monthShown() && date.year() == yearShown())
                QCalendarWidget::paintCell(painter, rect, date);
        }
    };

} // namespace

TfrmCalendar::TfrmCalendar(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmCalendar"), parent)
{
    setWindowTitle(QStringLiteral("日历"));

    auto *topPanel = new QWidget(this);
    topPanel->setObjectName(QStringLiteral("Panel1"));
    btnPrevMonth = new QToolButton(topPanel);
    btnPrevMonth->setObjectName(QStringLiteral("btnPrevMonth"));
    btnPrevMonth->setText(QStringLiteral("<"));
    btnPrevMonth->setAutoRaise(true);
    // None of the dialog's buttons takes the focus, so clicking one leaves it on the calendar.
    btnPrevMonth->setFocusPolicy(Qt::NoFocus);
    lblTitle = new QLabel(topPanel);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    btnNextMonth = new QToolButton(topPanel);
    btnNextMonth->setObjectName(QStringLiteral("btnNextMonth"));
    btnNextMonth->setText(QStringLiteral(">"));
    btnNextMonth->setAutoRaise(true);
    btnNextMonth->setFocusPolicy(Qt::NoFocus);
    auto *top = new QHBoxLayout(topPanel);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(btnPrevMonth);
    top->addWidget(lblTitle, 1);
    top->addWidget(btnNextMonth);

    Calendar1 = new MonthGrid(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setFont(bold);
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    Calendar1->setNavigationBarVisible(false);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    Calendar1->setGridVisible(true);
    Calendar1->setMinimumSize(280, 200);
    // The grid is a table view inside QCalendarWidget, found by its type. If there is none, no
    // filter is installed and the widget keeps its own mouse handling.
    if (auto *view = Calendar1->findChild<QTableView *>()) {
        calendarViewport_ = view->viewport();
        calendarViewport_->installEventFilter(this);
    }

    btnOK = ui::okButton(this, &QDialog::accept, QStringLiteral("&OK"));
    btnOK->setFocusPolicy(Qt::NoFocus);
    btnCancel = ui::cancelButton(this, &QDialog::reject, QStringLiteral("&Cancel"));
    btnCancel->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topPanel);
    layout->addWidget(Calendar1, 1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ui::connectHandler(btnPrevMonth, &QToolButton::clicked, this, &TfrmCalendar::btnPrevMonthClick);
    ui::connectHandler(btnNextMonth, &QToolButton::clicked, this, &TfrmCalendar::btnNextMonthClick);
    ui::connectHandler(
        Calendar1, &QCalendarWidget::selectionChanged, this, &TfrmCalendar::Calendar1Change);

    // A fixed dialog: its layout sizes it, screen scaling included through the fonts.
    recordClientSize();
    SetDate(QDate::currentDate());
}

void TfrmCalendar::SetDate(QDate value)
{
    // An invalid date, such as one from an empty field, opens the calendar at today.
    Calendar1->setSelectedDate(value.isValid() ? value : QDate::currentDate());
    // Called directly because selectionChanged is not emitted when the date equals the one already
    // selected. That is so for the constructor's call, as a new calendar starts at today, and the
    // title would stay empty.
    Calendar1Change();
}

QDate TfrmCalendar::GetDate() const
{
    return Calendar1->selectedDate();
}

void TfrmCalendar::Calendar1Change()
{
    const QDate date = GetDate();
    lblTitle->setText(QLocale().monthName(date.month(), QLocale::LongFormat) + QStringLiteral(", ")
        + QString::number(date.year()));
}

void TfrmCalendar::btnPrevMonthClick()
{
    // addMonths() shortens the day to fit the month: from 31 March 2023 this goes to 28 February,
    // and the next button then gives 28 March, not 31.
    SetDate(GetDate().addMonths(-1));
}

void TfrmCalendar::btnNextMonthClick()
{
    SetDate(GetDate().addMonths(1));
}

void TfrmCalendar::Calendar1Click(QDate day)
{
    // A click on a day name or a blank cell arrives as an invalid date: the selection stays as it
    // was, but the dialog is still accepted with it.
    if (day.isValid())
        SetDate(day);
    accept();
}

bool TfrmCalendar::keyPreview(QWidget *target, QKeyEvent *event)
{
    // Arrow keys carry the keypad flag on some platforms, which would spoil the exact comparison
    // with Ctrl.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlAlone = mods == Qt::ControlModifier;
    const QDate date = GetDate();
    switch (event->key()) {
    case Qt::Key_Left:
        // Only Ctrl by itself moves by a month; with Ctrl+Shift or another combination the step is
        // still one day.
        SetDate(ctrlAlone ? date.addMonths(-1) : date.addDays(-1));
        return true;
    case Qt::Key_Right:
        SetDate(ctrlAlone ? date.addMonths(1) : date.addDays(1));
        return true;
    case Qt::Key_Up:
        SetDate(date.addDays(-7));
        return true;
    case Qt::Key_Down:
        SetDate(date.addDays(7));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return ui::Dialog::keyPreview(target, event);
    }
}

bool TfrmCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == calendarViewport_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Swallowed so that the calendar's own press and drag selection never starts; the
            // choice is made on release alone.
            return true;
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The cell under the point of release counts, wherever the button went down.
                const QDate day = dayAt(mouse->position().toPoint());
                ui::guarded([&] { Calendar1Click(day); });
            }
            return true;
        }
        default:
            break;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

void TfrmCalendar::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    // The shared form is shown again and again, so the focus is put back on the calendar at each
    // showing.
    Calendar1->setFocus(Qt::OtherFocusReason);
}

// The day of the month shown under a point of the calendar grid, or an invalid date for the row
// of day names and for the blank cells before and after the month.
QDate TfrmCalendar::dayAt(QPoint viewportPos) const
{
    auto *view = Calendar1->findChild<QTableView *>();
    if (!view)
        return {};
    const QModelIndex index = view->indexAt(viewportPos);
    if (!index.isValid())
        return {};
    bool isNumber = false;
    // Day names do not parse as numbers and end here.
    const int day = index.data(Qt::DisplayRole).toString().toInt(&isNumber);
    if (!isNumber)
        return {};
    // The row of day names, when shown, is row 0 of the table; taking it off numbers the weeks
    // from 0 to 5.
    const int headerRows
        = Calendar1->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int week = index.row() - headerRows;
    // The first two weeks reach day 13 at most, so a number above 20 there belongs to the month
    // before. In the last two, a number below 15 belongs to the month after: for a 28-day February
    // starting on a Monday, week 4 holds the 28th and 1 to 6 March, and week 5 holds 7 to 13
    // March.
    if ((week <= 1 && day > 20) || (week >= 4 && day < 15))
        return {};
    return QDate(Calendar1->yearShown(), Calendar1->monthShown(), day);
}

namespace {
    QPointer<TfrmCalendar> &calendarSlot()
    {
        static QPointer<TfrmCalendar> form;
        return form;
    }
    void freeOwnCalendar()
    {
        // The pointer is null when the form has already been deleted, and deleting null does
        // nothing.
        delete calendarSlot().data();
    }
} // namespace

TfrmCalendar *calendarForm()
{
    QPointer<TfrmCalendar> &form = calendarSlot();
    // True on first use and also after the form was deleted elsewhere, because the QPointer then
    // reads null.
    if (!form) {
        form = new TfrmCalendar;
        formRegistry().setPersistent(form);
        // Post routines run while the application object is being destroyed; a widget left to
        // static destruction would outlive it.
        qAddPostRoutine(freeOwnCalendar);
    }
    return form;
}

void setCalendarForm(TfrmCalendar *form)
{
    // Setting null empties the slot, and the next calendarForm() call makes a new form.
    calendarSlot() = form;
    if (form)
        formRegistry().setPersistent(form);
}

} // namespace ui
