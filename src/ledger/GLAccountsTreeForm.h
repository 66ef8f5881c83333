#pragma once
#include "ledger/GLAccountsForm.h"
#include "ui/TypeTreeModel.h"

#include <optional>

namespace ui {
class DbTree;
} // namespace ui
namespace ledger {

// The chart of accounts as a tree (frmGLAccountsTree), the window of the main menu's 会计科目(&A):
// each account hangs under the account its GLA_parent names. New accounts, beside the selected
// one or under it, are made in the account editor, which asks for the number and type the chart
// requires; names are renamed in place; accounts move up a level or by dragging, never under
// themselves; deleting passes the delete guard of the list.
class TfrmGLAccountsTree : public GLAccountsWindow
{
    Q_OBJECT
public:
    explicit TfrmGLAccountsTree(const store::DatabasePtr &db, QWidget *parent = nullptr);

    ui::DbTree *DBTreeView1;
    QAction *btnNewAccount, *btnEdit, *btnDelete, *btnFilter, *btnFind, *btnMoveUp, *btnNewChild;

    // 新建科目(&N): the editor on a new account named "新建科目" beside the selected node (at the
    // top level when none is selected).
    void mnuNewClick() override;
    // 新建子科目(&N): the editor on a new account under the selected node, named after it followed
    // by " -> 子科目名称", of the selected account's type.
    void btnNewChildClick();
    // 编辑(&E): renames the selected node in place.
    void mnuEditClick() override;
    // 移到父级(&D): the selected node becomes the last child of its grandparent, or a top-level
    // node when its parent is at the top.
    void btnMoveUpClick();
    // 删除(&D): the selected account, through the delete guard; the accounts under it go to the
    // top level.
    void mnuDeleteClick() override;
    // Enter or a double click: the selected account in the account editor.
    void editCurrentRow() override;

private:
    // The table's rows for the tree in one statement: its order is one of the chart's two
    // indexes and its filter the window's, so the printed list's conditions and order select
    // them. False when the table shows other rows (the tree then reads them through the table).
    bool readChart(const ui::TypeTreeModel::RowSink &row) const;
    void newAccount(const QString &name, std::optional<qint64> parentId, int accountType);
    // Throws "循环" when `newParent` lies below `key`.
    void checkMove(const QVariant &key, const QVariant &newParent) const;
};

} // namespace ledger
