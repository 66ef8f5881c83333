#pragma once
#include "ui/Dialog.h"

#include <QDate>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QToolButton;
namespace ui {

// The program's one modal date picker. Callers set its caption to the name of the date being
// chosen, preset it with SetDate, show it and read GetDate back when it returns OK (pickDate()
// in DateButton.h does all of it).
class TfrmCalendar : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmCalendar(QWidget *parent = nullptr);

    // An invalid date shows today.
    void SetDate(QDate value);
    QDate GetDate() const;

    QLabel *lblTitle;
    QToolButton *btnPrevMonth;
    QToolButton *btnNextMonth;
    QCalendarWidget *Calendar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The arrows move the date (Ctrl+Left/Right by a month); Enter is OK, Escape Cancel.
    bool keyPreview(QWidget *target, QKeyEvent *event) override;

    void btnPrevMonthClick();
    void btnNextMonthClick();
    void Calendar1Change();
    // A click anywhere in the month: a day of the month shown chooses it; a blank cell or the
    // row of day names keeps the date. Either way the dialog closes with OK.
    void Calendar1Click(QDate day);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QDate dayAt(QPoint viewportPos) const;

    QWidget *calendarViewport_ = nullptr;
};

// The program's date picker: the one the shell made at start-up (setCalendarForm), else one
// made on first use that lives until the program ends.
TfrmCalendar *calendarForm();
void setCalendarForm(TfrmCalendar *form);

} // namespace ui
