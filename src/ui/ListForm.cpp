/*
 * Gives a list window its caption, its Enter key and its layout. The caption setters each store
 * one part and rebuild the title through updateCaption(), so they may be called in any order.
 * keyPreview() compares a key's target with the grid given to setListGrid(), and showEvent() calls
 * formShown() after the base class has handled the event.
 */
#include "ui/ListForm.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ui {

ListForm::ListForm(const QString &name, QWidget *parent)
    : Form(name, parent)
{ }

void ListForm::setFreeOnClose(bool free)
{
    setAttribute(Qt::WA_DeleteOnClose, free);
}

bool ListForm::freesOnClose() const
{
    return testAttribute(Qt::WA_DeleteOnClose);
}

void ListForm::setListGrid(QAbstractItemView *grid)
{
    // Only the pointer is kept. layOutList() does not set it, so Enter reaches editCurrentRow()
    // only after this call.
    grid_ = grid;
}

void ListForm::setCaptionBase(const QString &caption)
{
    captionBase_ = caption;
    updateCaption();
}

void ListForm::setFilterMark(const QString &mark)
{
    filterMark_ = mark;
    updateCaption();
}

void ListForm::setFiltered(bool filtered)
{
    filtered_ = filtered;
    updateCaption();
}

void ListForm::updateCaption()
{
    setWindowTitle(filtered_ ? captionBase_ + filterMark_ : captionBase_);
}

void ListForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (!event->spontaneous())
        formShown();
}

bool ListForm::keyPreview(QWidget *target, QKeyEvent *event)
{
    // Key_Enter is the keypad's key and carries KeypadModifier, which the test below masks out;
    // Ctrl+Enter or Shift+Enter still goes to the base class.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only the grid itself: a key aimed at a cell editor inside it belongs to that editor.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && grid_
        && (target == grid_ || target == grid_->viewport())) {
        editCurrentRow();
        return true;
    }
    return Form::keyPreview(target, event);
}

void ListForm::layOutList(QMenuBar *menu, QWidget *toolBar, QAbstractItemView *grid, QMenu *popup)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position is relative to the viewport, so mapping it from the grid
    // would shift the menu by the height of the headers. The popup is captured as a plain pointer
    // and must live as long as the grid can ask for it.
    connect(grid, &QWidget::customContextMenuRequested, this,
        [grid, popup](const QPoint &pos) { popup->popup(grid->viewport()->mapToGlobal(pos)); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(toolBar);
    layout->addWidget(grid, 1);
}

} // namespace ui
