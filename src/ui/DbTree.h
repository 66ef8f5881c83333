#pragma once
#include "ui/TypeTreeModel.h"

#include <QTreeView>

namespace ui {

// A tree view bound to a type-tree table (TypeTreeModel): selecting a node makes its row the
// dataset's current row and a move of the dataset selects its node; a selected node expands.
// Names are edited in place (F2, or a click on the selected node) within the name field's width
// in GBK bytes; dragging a node onto another makes it that node's last child, onto the empty
// part of the tree a top-level node (the model's move check may refuse). Every change is
// written at once; errors show in the error box and leave the tree as it was.
class DbTree : public QTreeView
{
    Q_OBJECT
public:
    explicit DbTree(QWidget *parent = nullptr);

    TypeTreeModel *treeModel() const { return model_; }
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return model_->dataSource(); }
    void setFields(const QString &keyField, const QString &parentField, const QString &nameField);

    // Builds the tree again from the table, every node expanded, the current row's selected.
    void rebuild();

    // The tree commands behind a form's buttons; errors reach the caller.
    // Adds a node named `name` as the last child of `parent` (invalid: top level), selects it and
    // scrolls it into view.
    QModelIndex addNode(const QModelIndex &parent, const QString &name);
    void moveNode(const QModelIndex &node, const QModelIndex &newParent);
    void removeNode(const QModelIndex &node);
    // Starts the in-place edit of the selected node's name.
    void editCurrentName();
    // What a drop with Ctrl held does instead of moving (a tree that copies subtrees); without
    // one, such a drop moves as any other.
    using CopyDrop = std::function<void(const QModelIndex &dragged, const QModelIndex &target)>;
    void setCopyDrop(CopyDrop copy) { copyDrop_ = std::move(copy); }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dropEvent(QDropEvent *event) override;

private:
    void followDataset(const QModelIndex &index);

    TypeTreeModel *model_;
    CopyDrop copyDrop_;
    bool following_ = false;
};

} // namespace ui
