/*
 * Adds a calendar button, day stepping and pluggable parsing and formatting to DbEdit. Stepping
 * and picking first write pending text through updateRecord(), so both start from what the user
 * typed. New dates go straight into the field rather than into the box's text, and the text path
 * comes back through the overridden writeField() and fieldText().
 */
#include "ui/DbDateEdit.h"

#include "ui/DateButton.h"
#include "ui/Errors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QResizeEvent>

namespace ui {

namespace {

    // Three numbers with a separator between each: year, month and day in any order.
    bool holdsCompleteDate(const QString &text)
    {
        // "2026-2-28" matches, while "2026-2-" and "2026 2 28" do not: blanks alone are no
        // separator.
        static const QRegularExpression complete(
            QStringLiteral("^\\s*\\d+\\s*[^\\d\\s]\\s*\\d+\\s*[^\\d\\s]\\s*\\d+\\s*$"));
        return complete.match(text).hasMatch();
    }

} // namespace

bool DbDateEdit::minusSteps() const
{
    const QString shown = text();
    if (shown.trimmed().isEmpty() || selectedText() == shown)
        return true;
    // After "2026-02" the caret is at the end but the date is incomplete, so "-" is typed. After
    // "2026-02-28" it steps back to the 27th.
    return !hasSelectedText() && cursorPosition() == shown.size() && holdsCompleteDate(shown);
}

DbDateEdit::DbDateEdit(QWidget *parent)
    : DbEdit(parent)
    , button_(new DateButton(this, this))
{
    button_->setCursor(Qt::ArrowCursor);
    button_->setDateSource([this] {
        const store::Field *f = field();
        return f ? f->asDate() : QDate();
    });
    connect(button_, &DateButton::dateChosen, this, [this](QDate date) { store(date); });
    // The button's click first writes what was typed, so the picker opens on that date.
    connect(button_, &DateButton::pressed, this, [this] { guarded([this] { updateRecord(); }); });
}

DbDateEdit::DbDateEdit(DataSource *source, const QString &fieldName, QWidget *parent)
    : DbDateEdit(parent)
{
    setDataField(fieldName);
    setDataSource(source);
}

void DbDateEdit::setFormatter(Formatter formatter)
{
    formatter_ = std::move(formatter);
    // Pending text stays as typed; the new formatter applies the next time the field is shown.
    if (!isDataModified())
        reset();
}

void DbDateEdit::setCaption(const QString &caption)
{
    button_->setCaption(caption);
}

QString DbDateEdit::caption() const
{
    return button_->caption();
}

void DbDateEdit::writeField(store::Field *field, const QString &text)
{
    if (!parser_) {
        field->setEditText(text);
        return;
    }
    // The parser never sees blank text. If it throws, the field is not set and DbEdit keeps the
    // text as pending.
    if (text.trimmed().isEmpty())
        field->clear();
    else
        field->setAsDate(parser_(text));
}

QString DbDateEdit::fieldText(const store::Field *field, bool editing) const
{
    // The formatter ignores `editing`, so the text looks the same with and without the focus. A
    // getText hook takes precedence.
    if (formatter_ && !field->hooks.getText)
        return field->isNull() ? QString() : formatter_(field->asDate());
    return DbEdit::fieldText(field, editing);
}

void DbDateEdit::store(QDate date)
{
    guarded([&] {
        if (beginChange())
            field()->setAsDate(date);
    });
}

void DbDateEdit::pick()
{
    // If the typed text is refused, the picker stays closed.
    if (guarded([this] { updateRecord(); }))
        button_->pick();
}

void DbDateEdit::step(int days)
{
    guarded([&] {
        // A refused text throws here and ends the step before the date moves.
        updateRecord();
        if (!beginChange())
            return;
        store::Field *f = field();
        QDate date = f->asDate();
        if (!date.isValid())
            date = today_ ? today_() : QDate::currentDate();
        // Calendar arithmetic carries over months: 2026-02-28 plus 1 gives 2026-03-01. From an
        // empty date "+" gives tomorrow, since today is only the starting point.
        f->setAsDate(date.addDays(days));
    });
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    // The keypad's Enter, "+" and "-" carry KeypadModifier; without the mask, Ctrl with the
    // keypad's Enter would fail the exact comparison.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && mods == Qt::ControlModifier) {
        pick();
        event->accept();
        return;
    }
    if (!isReadOnly()
        && (event->text() == QLatin1String("+")
            || (event->text() == QLatin1String("-") && minusSteps()))) {
        step(event->text() == QLatin1String("+") ? 1 : -1);
        event->accept();
        return;
    }
    DbEdit::keyPressEvent(event);
}

void DbDateEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    pick();
}

void DbDateEdit::resizeEvent(QResizeEvent *event)
{
    DbEdit::resizeEvent(event);
    // A square one pixel inside the frame: in a box 120 by 24 the side is 22 and the left edge 97.
    // The right text margin keeps the text from running under it.
    const int side = height() - 2;
    button_->setGeometry(width() - side - 1, 1, side, side);
    setTextMargins(0, 0, side, 0);
}

} // namespace ui
