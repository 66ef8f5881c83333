/*
 * Runs the shared calendar form modally and hands back the chosen date. A click leads through
 * pick(), which asks the date source for the preset, calls pickDate() and emits dateChosen only
 * when a date came back.
 */
#include "ui/DateButton.h"

#include "ui/CalendarForm.h"
#include "ui/Errors.h"
#include "ui/Messages.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

namespace ui {

std::optional<QDate> pickDate(const QString &caption, QDate current, QWidget *dateBox)
{
    TfrmCalendar *calendar = calendarForm();
    calendar->setWindowTitle(caption);
    calendar->SetDate(current.isValid() ? current : QDate::currentDate());
    const bool chosen = exec(*calendar) == QDialog::Accepted;
    std::optional<QDate> result;
    if (chosen)
        result = calendar->GetDate();
    // Done on Cancel as well as OK, and before returning, so a dateChosen handler runs after the
    // box was given back the focus.
    if (dateBox) {
        dateBox->setFocus(Qt::OtherFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(dateBox))
            edit->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(dateBox))
            spin->selectAll();
    }
    return result;
}

DateButton::DateButton(QWidget *dateBox, QWidget *parent)
    : QToolButton(parent)
    , dateBox_(dateBox)
{
    setText(QStringLiteral("..."));
    // A click must not pull the focus out of the date box.
    setFocusPolicy(Qt::NoFocus);
    connectHandler(this, &QToolButton::clicked, this, &DateButton::pick);
}

void DateButton::pick()
{
    // Without a source the date is null, which pickDate() turns into today.
    const QDate current = source_ ? source_() : QDate();
    if (const std::optional<QDate> date = pickDate(caption_, current, dateBox_))
        emit dateChosen(*date);
}

} // namespace ui
