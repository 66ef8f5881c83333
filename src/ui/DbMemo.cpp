/*
 * Ties a plain text editor to a field and writes the field on each change of the text. The input
 * handlers call beginChange() before the text changes; onTextChanged() then writes the new text
 * or, if it is refused, puts back shown_, the last text displayed or accepted. While showing_ is
 * set the box is changing its own text, and onTextChanged() ignores it.
 */
#include "ui/DbMemo.h"

#include "base/Gbk.h"
#include "ui/Errors.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScopedValueRollback>
#include <QTextCursor>

namespace ui {

DbMemo::DbMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , link_(this)
{
    link_.display = [this] { showField(); };
    link_.stateUpdate = [this] { setReadOnly(!link_.canModify()); };
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::onTextChanged);
    setReadOnly(true);
}

DbMemo::DbMemo(DataSource *source, const QString &fieldName, QWidget *parent)
    : DbMemo(parent)
{
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

// Gives 0, meaning no limit, for a memo field or when there is no field.
int DbMemo::maxBytes() const
{
    const store::Field *f = field();
    return f && f->type() == store::FieldType::Text ? f->size() : 0;
}

void DbMemo::showField()
{
    QScopedValueRollback guard(showing_, true);
    const store::Field *f = field();
    shown_ = f ? f->asString() : QString();
    setPlainText(shown_);
}

bool DbMemo::beginChange()
{
    if (link_.isEditing())
        return link_.canModify();
    bool editing = false;
    guarded([&] { editing = link_.edit(); });
    return editing;
}

void DbMemo::onTextChanged()
{
    if (showing_)
        return;
    const QString text = toPlainText();
    const int width = maxBytes();
    // Text over the width is refused only if it also grew. With a width of 10 and 14 bytes shown,
    // deleting down to 12 passes but typing up to 15 does not.
    const bool tooWide = width > 0 && gbk::byteLength(text) > width
        && gbk::byteLength(text) > gbk::byteLength(shown_);
    if (tooWide || !beginChange()) {
        // Refused: the text goes back to what it was, the cursor to where the change began.
        const int position = std::min<int>(textCursor().position(), int(shown_.size()));
        QScopedValueRollback guard(showing_, true);
        setPlainText(shown_);
        QTextCursor cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
        return;
    }
    if (toPlainText() != text) {
        // Starting the edit showed a new row; the change is made again on it.
        QScopedValueRollback guard(showing_, true);
        setPlainText(text);
        moveCursor(QTextCursor::End);
    }
    shown_ = text;
    if (store::Field *f = field()) {
        FieldLink::Writing writing(link_);
        guarded([&] { f->setAsString(text); });
    }
}

void DbMemo::keyPressEvent(QKeyEvent *event)
{
    // Starting the edit may display the field anew, so it comes before the key takes effect.
    // Cursor keys and other shortcuts go through without an edit.
    const bool changes = event == QKeySequence::Paste || event == QKeySequence::Cut
        || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
        || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && !event->text().isEmpty() && event->text().at(0).isPrint());
    if (!isReadOnly() && changes && !beginChange()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text starts an edit; text still being composed passes through.
    if (!isReadOnly() && !event->commitString().isEmpty() && !beginChange()) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void DbMemo::insertFromMimeData(const QMimeData *source)
{
    if (beginChange())
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace ui
