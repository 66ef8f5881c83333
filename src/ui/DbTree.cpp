/*
 * Keeps the view's current node and the dataset's current row in step, in both directions, over
 * one TypeTreeModel. A selection in the view goes through currentChanged to the model's locate,
 * and a move of the dataset comes back through followDataset. The shared flag following_ is raised
 * around each selection made here by code, so that neither direction sets off the other.
 */
#include "ui/DbTree.h"

#include "ui/ByteWidthDelegate.h"
#include "ui/Errors.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScopedValueRollback>

namespace ui {

DbTree::DbTree(QWidget *parent)
    : QTreeView(parent)
    , model_(new TypeTreeModel(this))
{
    setModel(model_);
    // The in-place editor refuses names wider than the name field.
    setItemDelegate(new ByteWidthDelegate(
        [model = model_](const QModelIndex &) { return model->nameWidth(); }, this));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    connect(model_, &TypeTreeModel::currentNodeChanged, this, &DbTree::followDataset);
    // A reset drops the view's expanded nodes. This connection is made after setModel, so it runs
    // once the view has handled the reset itself.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { expandAll(); });
}

void DbTree::setDataSource(DataSource *source)
{
    model_->setDataSource(source);
}

void DbTree::setFields(
    const QString &keyField, const QString &parentField, const QString &nameField)
{
    model_->setFields(keyField, parentField, nameField);
}

void DbTree::rebuild()
{
    model_->rebuild();
}

void DbTree::followDataset(const QModelIndex &index)
{
    if (following_ || !index.isValid() || index == currentIndex())
        return;
    QScopedValueRollback guard(following_, true);
    setCurrentIndex(index);
    scrollTo(index);
}

void DbTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // Expansion comes before the following_ test, so a node selected from the dataset's side opens
    // too.
    expand(current);
    if (following_)
        return;
    // The flag must be down again before followDataset runs below, which returns at once while it
    // is set; hence the inner block around locate.
    bool located = false;
    {
        QScopedValueRollback guard(following_, true);
        located = guarded([&] { model_->locate(current); });
    }
    // The row could not be left (its post failed): the selection goes back to it.
    if (!located)
        followDataset(model_->currentIndex());
}

QModelIndex DbTree::addNode(const QModelIndex &parent, const QString &name)
{
    const QModelIndex added = model_->add(parent, name);
    if (added.isValid()) {
        // With the flag up, currentChanged still expands the new node but does not call locate for
        // it.
        QScopedValueRollback guard(following_, true);
        setCurrentIndex(added);
        scrollTo(added);
    }
    return added;
}

void DbTree::moveNode(const QModelIndex &node, const QModelIndex &newParent)
{
    model_->move(node, newParent);
    // The position is asked for afresh, because a move can leave the index passed in as `node` out
    // of date.
    const QModelIndex at = model_->currentIndex();
    if (at.isValid()) {
        QScopedValueRollback guard(following_, true);
        setCurrentIndex(at);
        scrollTo(at);
    }
}

void DbTree::removeNode(const QModelIndex &node)
{
    model_->remove(node);
}

void DbTree::editCurrentName()
{
    if (currentIndex().isValid())
        edit(currentIndex());
}

void DbTree::dropEvent(QDropEvent *event)
{
    const QByteArray key = event->mimeData()->data(QString::fromLatin1(TypeTreeModel::mimeType));
    // A drag that lacks this tree's format yields a null array and is refused.
    if (key.isNull()) {
        event->ignore();
        return;
    }
    const QModelIndex dragged = model_->indexOfKey(QString::fromUtf8(key));
    // Only the row under the pointer counts: a drop near a row's edge still lands on that row, not
    // between two rows.
    const QModelIndex target = indexAt(event->position().toPoint());
    const bool copying = copyDrop_ && (event->modifiers() & Qt::ControlModifier);
    // A key that no longer matches a node changes nothing, yet the drop is still accepted.
    if (dragged.isValid())
        guarded([&] { copying ? copyDrop_(dragged, target) : moveNode(dragged, target); });
    // The model has already moved the node; the view must not remove the dragged rows itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace ui
