/*
 * Decides what becomes of pending changes when the window closes, and turns Enter into a focus
 * move. closeEvent asks canClose, which picks among saveChanges, discardChanges and the save
 * question; a step that throws makes the answer false.
 */
#include "ui/EditForm.h"

#include "ui/Errors.h"
#include "ui/Messages.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui {

EditForm::EditForm(const QString &name, QWidget *parent)
    : Form(name, parent)
{
    // Qt deletes the form after an accepted close, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
}

void EditForm::setSaveQuestion(const QString &question)
{
    saveQuestion_ = question;
}

bool EditForm::hasPendingChanges() const
{
    // The pointer clears itself when the dataset is destroyed, and nothing is pending then.
    if (!record_)
        return false;
    const store::DatasetState state = record_->state();
    return state == store::DatasetState::Edit || state == store::DatasetState::Insert;
}

bool EditForm::isUntouchedNew() const
{
    return record_ && record_->state() == store::DatasetState::Insert && !record_->modified();
}

bool EditForm::entersMoveFocus(const QWidget *target) const
{
    // The walk goes up through the parents because the focus may sit in a child, such as a cell
    // editor inside a grid.
    for (const QWidget *w = target; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w)
            || qobject_cast<const QTextEdit *>(w)) {
            return false;
        }
    }
    return true;
}

bool EditForm::keyPreview(QWidget *target, QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Shift+Enter goes on to
    // Form.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && entersMoveFocus(target)) {
        focusNextChild();
        return true;
    }
    return Form::keyPreview(target, event);
}

bool EditForm::canClose()
{
    if (!hasPendingChanges())
        return true;
    // This test comes first, so a form that stores silently also stores an untouched new record.
    if (!closeAsksToSave())
        return guarded([this] { saveChanges(); });
    if (isUntouchedNew())
        return guarded([this] { discardChanges(); });
    switch (Messages::ask(MessageRequest(MessageKind::Question, saveQuestion_)
                              .withButtons(Button::Yes | Button::No | Button::Cancel)
                              .withDefault(Button::Yes)
                              .withIcon(saveQuestionIcon_)
                              .withParent(this))) {
    case Button::Yes:
        return guarded([this] { saveChanges(); });
    case Button::No:
        return guarded([this] { discardChanges(); });
    default:
        return false;
    }
}

void EditForm::closeEvent(QCloseEvent *event)
{
    // Stays false if canClose throws, which keeps the form open.
    bool close = false;
    guarded([&] { close = canClose(); });
    if (close)
        event->accept();
    else
        event->ignore();
}

} // namespace ui
