/*
 * Moves text between a line edit and a field, with modified_ marking text that the field does not
 * hold yet. Key presses and input method commits call beginChange() before the text changes;
 * onTextEdited() then marks the text and, for plain text fields, writes it at once. Other fields
 * wait for onEditingFinished() or the link's commit callback, both of which end in updateRecord().
 * showField() goes the other way and clears modified_, so callers that must keep pending text test
 * the flag first.
 */
#include "ui/DbEdit.h"

#include "base/Gbk.h"
#include "store/InvalidValue.h"
#include "ui/Errors.h"
#include "ui/FieldAlignment.h"
#include "ui/FieldCaption.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScopedValueRollback>

namespace ui {

namespace {

    // Keys with which a line edit changes its text.
    bool changesText(QKeyEvent *event)
    {
        // Tested before the modifiers, because these shortcuts mostly hold Ctrl and would be
        // turned away below. Ctrl+C matches none of them and starts no edit.
        if (event == QKeySequence::Paste || event == QKeySequence::Cut
            || event == QKeySequence::Undo || event == QKeySequence::Redo
            || event == QKeySequence::DeleteEndOfWord || event == QKeySequence::DeleteStartOfWord
            || event == QKeySequence::DeleteEndOfLine) {
            return true;
        }
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
            return true;
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = event->text();
        return !text.isEmpty() && text.at(0).isPrint();
    }

} // namespace

// ByteWidthValidator -------------------------------------------------------------------------

ByteWidthValidator::ByteWidthValidator(int maxBytes, QLineEdit *edit)
    : QValidator(edit)
    , maxBytes_(maxBytes)
    , currentBytes_(gbk::byteLength(edit->text()))
{
    // The width is checked against the text before the change, which the line edit has already
    // replaced by the time it asks.
    connect(edit, &QLineEdit::textChanged, this,
        [this](const QString &text) { currentBytes_ = gbk::byteLength(text); });
    edit->setValidator(this);
}

QValidator::State ByteWidthValidator::validate(QString &input, int &) const
{
    if (maxBytes_ <= 0)
        return Acceptable;
    const int bytes = gbk::byteLength(input);
    // With a width of 10, going from 10 bytes to 11 is refused. A text of 14 bytes set by code may
    // shrink to 12, still over the width, but not grow to 15.
    return bytes > maxBytes_ && bytes > currentBytes_ ? Invalid : Acceptable;
}

// DbEdit -------------------------------------------------------------------------------------

DbEdit::DbEdit(QWidget *parent)
    : QLineEdit(parent)
    , link_(this)
    , validator_(new ByteWidthValidator(0, this))
{
    link_.display = [this] { showField(); };
    link_.stateUpdate = [this] { updateReadOnly(); };
    link_.commit = [this] { updateRecord(); };
    // textEdited, unlike textChanged, is not emitted for setText(), so showing a field does not
    // count as typing.
    connect(this, &QLineEdit::textEdited, this, &DbEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &DbEdit::onEditingFinished);
    updateReadOnly();
}

DbEdit::DbEdit(DataSource *source, const QString &fieldName, QWidget *parent)
    : DbEdit(parent)
{
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void DbEdit::setMaxBytes(int bytes)
{
    formBytes_ = bytes;
    validator_->setMaxBytes(maxBytes());
}

int DbEdit::maxBytes() const
{
    const store::Field *f = field();
    // A size of 20 with a form width of 12 gives 12, and with 30 gives 20. For a field that is not
    // text only the form's width counts.
    const int fieldBytes = f && f->type() == store::FieldType::Text ? f->size() : 0;
    if (formBytes_ > 0 && (fieldBytes <= 0 || formBytes_ < fieldBytes))
        return formBytes_;
    return fieldBytes;
}

void DbEdit::updateReadOnly()
{
    // Permission, width and alignment all depend on the bound field, so they are refreshed
    // together on each state update.
    setReadOnly(!link_.canModify());
    validator_->setMaxBytes(maxBytes());
    setAlignment(fieldAlignment(field()));
}

void DbEdit::setDisplayFormat(const QString &format)
{
    displayFormat_ = format;
    if (!modified_)
        showField();
}

QString DbEdit::fieldText(const store::Field *field, bool editing) const
{
    return editing ? field->editText() : ui::displayText(*field, displayFormat_);
}

void DbEdit::writeField(store::Field *field, const QString &text)
{
    field->setEditText(text);
}

void DbEdit::showField()
{
    // While this is set onTextEdited() does nothing, so showing a value cannot start an edit.
    QScopedValueRollback guard(showing_, true);
    const store::Field *f = field();
    setText(f ? fieldText(f, hasFocus()) : QString());
    modified_ = false;
}

void DbEdit::reset()
{
    showField();
    if (hasFocus())
        selectAll();
}

bool DbEdit::writesWhileTyping() const
{
    const store::Field *f = field();
    // A half-typed number or date may not convert, and a setText hook may expect the whole text,
    // so those fields are not written per keystroke.
    return f && !f->hooks.setText
        && (f->type() == store::FieldType::Text || f->type() == store::FieldType::Memo);
}

bool DbEdit::beginChange()
{
    // With an edit already running only permission is checked. Otherwise an error in edit() ends
    // inside guarded() and leaves `editing` false.
    if (link_.isEditing())
        return link_.canModify();
    bool editing = false;
    guarded([&] { editing = link_.edit(); });
    return editing;
}

void DbEdit::updateRecord()
{
    // committing_ stops a second write from starting while the field is being set.
    if (!modified_ || committing_)
        return;
    store::Field *f = field();
    if (!f) {
        modified_ = false;
        return;
    }
    QScopedValueRollback guard(committing_, true);
    // A refused edit returns with modified_ still set, so the text stays pending. The same holds
    // when writeField() throws.
    if (!link_.isEditing() && !link_.edit())
        return;
    const int width = maxBytes();
    FieldLink::Writing writing(link_);
    try {
        // The validator lets an overlong text be shortened in steps, so the text can still be too
        // wide here. A width of 0 means no limit.
        writeField(f, width > 0 ? gbk::cut(text(), width) : text());
    } catch (const store::InvalidValue &e) {
        // The user knows the box by its caption, not by the field's stored name.
        rethrowWithCaption(e, fieldCaption(this), this);
    }
    modified_ = false;
}

void DbEdit::onTextEdited(const QString &text)
{
    if (showing_)
        return;
    if (!link_.isEditing()) {
        // A change that came without a key (a paste from the context menu): starting the edit
        // may show a new row, after which the change is made again.
        if (!beginChange()) {
            showField();
            return;
        }
        if (this->text() != text) {
            QScopedValueRollback guard(showing_, true);
            setText(text);
        }
    }
    // Set after beginChange(), because a redisplay during it clears the flag.
    modified_ = true;
    if (writesWhileTyping())
        guarded([this] { updateRecord(); });
}

void DbEdit::onEditingFinished()
{
    if (committing_ || !modified_)
        return;
    if (!guarded([this] { updateRecord(); })) {
        // The signal also comes when the focus leaves, so the box takes it back for the user to
        // correct the text.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // The field may read the text differently from how it was typed (a two-digit year).
    if (hasFocus() && !writesWhileTyping())
        showField();
}

void DbEdit::keyPressEvent(QKeyEvent *event)
{
    // Without pending text Escape goes on to the base class, so the surrounding window can still
    // react to it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && modified_) {
        reset();
        event->accept();
        return;
    }
    // The edit starts before the line edit handles the key, so a redisplay caused by it comes
    // first and cannot overwrite the new character. A refused edit swallows the key.
    if (!isReadOnly() && changesText(event) && !beginChange()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text starts an edit; text still being composed does not.
    if (!isReadOnly() && !event->commitString().isEmpty() && !beginChange()) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void DbEdit::focusInEvent(QFocusEvent *event)
{
    if (!modified_) {
        // Showing the field's text anew drops the selection; a box whose text was selected
        // before its window came back to the front (after the date picker) keeps it selected.
        const bool allSelected = !text().isEmpty() && selectedText() == text();
        showField();
        if (allSelected)
            selectAll();
    }
    QLineEdit::focusInEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class goes first, as it emits editingFinished, which writes pending text or takes
    // the focus back. Only a box left without pending text then changes from edit text to display
    // text.
    QLineEdit::focusOutEvent(event);
    if (!modified_ && !hasFocus())
        showField();
}

} // namespace ui
