/*
 * Shows the chart of accounts as a tree on top of the shared account window, and adds renaming in
 * place, moving up a level and creating child accounts. The tree first asks readChart for its
 * rows, which reads them in one statement when it can reproduce the table's order and filter, and
 * otherwise returns false so that they come through the table. Moves pass checkMove. Commands
 * start from the selected node, while deletion works on the table's current row, so the table must
 * be brought to the node first.
 */
#include "ledger/GLAccountsTreeForm.h"

#include "core/WindowCommands.h"
#include "ledger/AccountTypes.h"
#include "ledger/GLAccountForm.h"
#include "store/Error.h"
#include "store/Table.h"
#include "ui/Actions.h"
#include "ui/DataSource.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QToolBar>

#include <algorithm>
namespace ledger {

TfrmGLAccountsTree::TfrmGLAccountsTree(const store::DatabasePtr &db, QWidget *parent)
    : GLAccountsWindow(QStringLiteral("frmGLAccountsTree"), db, parent)
{
    btnNewAccount = ui::addCommand(ToolBar, QStringLiteral("btnNewAccount"),
        QStringLiteral("新建科目(&N)"), this, &TfrmGLAccountsTree::mnuNewClick);
    btnEdit = ui::addCommand(ToolBar, QStringLiteral("btnEdit"), QStringLiteral("编辑(&E)"), this,
        &TfrmGLAccountsTree::mnuEditClick);
    btnDelete = ui::addCommand(ToolBar, QStringLiteral("btnDelete"), QStringLiteral("删除(&D)"),
        this, &TfrmGLAccountsTree::mnuDeleteClick);
    ToolBar->addSeparator();
    btnFilter = ui::addCommand(ToolBar, QStringLiteral("btnFilter"), QStringLiteral("筛选(&T)"),
        this, &TfrmGLAccountsTree::mnuFilterClick);
    btnFind = ui::addCommand(ToolBar, QStringLiteral("btnFind"), QStringLiteral("查询(&I)"), this,
        &TfrmGLAccountsTree::mnuFindClick);
    ToolBar->addSeparator();
    btnMoveUp = ui::addCommand(ToolBar, QStringLiteral("btnMoveUp"), QStringLiteral("移到父级(&D)"),
        this, &TfrmGLAccountsTree::btnMoveUpClick);
    btnNewChild = ui::addCommand(ToolBar, QStringLiteral("btnNewChild"),
        QStringLiteral("新建子科目(&N)"), this, &TfrmGLAccountsTree::btnNewChildClick);

    DBTreeView1 = new ui::DbTree(this);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    // A double click opens the editor; left on, it would also expand or collapse the node.
    DBTreeView1->setExpandsOnDoubleClick(false);
    DBTreeView1->setFields(
        QStringLiteral("GLAccountID"), QStringLiteral("GLA_parent"), QStringLiteral("AccountName"));
    // Set before the data source is attached, so the reader is already there when the tree first
    // gets its rows.
    DBTreeView1->treeModel()->setRowReader(
        [this](const ui::TypeTreeModel::RowSink &row) { return readChart(row); });
    DBTreeView1->setDataSource(dsGLAccnt);
    DBTreeView1->treeModel()->setMoveCheck(
        [this](const QVariant &key, const QVariant &newParent) { checkMove(key, newParent); });
    ui::connectHandler(
        DBTreeView1, &QAbstractItemView::doubleClicked, this, &TfrmGLAccountsTree::editCurrentRow);
    setListGrid(DBTreeView1);
    setBody(DBTreeView1);

    // The tree keeps the size it is made with, whatever the screen scale.
    resize(std::max(420, ToolBar->sizeHint().width()), 520);
    recordClientSize();
}

bool TfrmGLAccountsTree::readChart(const ui::TypeTreeModel::RowSink &row) const
{
    const QString index = tblGLAccnt->indexName();
    const bool byName = index.compare(QLatin1String("AccountName1"), Qt::CaseInsensitive) == 0;
    // Refuses a server database and an index that is neither of the two sort orders, since the
    // statement below could not promise the same rows in the same order.
    if (database()->isServer()
        || (!byName && index.compare(QLatin1String("GLAccount"), Qt::CaseInsensitive) != 0))
        return false;
    const AccountFilter filter = accountFilter();
    // The table's filter text differs from the window's own criteria, so something else set it and
    // these conditions would select other rows.
    if (tblGLAccnt->filtered() && tblGLAccnt->filter() != filter.filterText())
        return false;
    if (tblGLAccnt->filtered() && filter.isEmpty() && !tblGLAccnt->filterWhere().isEmpty())
        return false;
    QString sql = QStringLiteral("SELECT GLAccountID, GLA_parent, AccountName FROM GLAccnt");
    // The constant first term lets the criteria's conditions follow as further terms of the same
    // WHERE.
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE (1 = 1)") + filter.conditions();
    // Only the last line of the list query is taken, as the order clause. No filter is passed,
    // because the conditions were added above.
    sql += QLatin1Char(' ') + accountListSql(byName, nullptr).constLast();
    std::optional<store::Statement> st;
    // Only preparing is covered by the try. A failure here comes before a row is delivered, so the
    // fallback starts from nothing; an error while stepping is passed on instead.
    try {
        st.emplace(database()->prepare(sql));
    } catch (const store::Error &) {
        return false;
    }
    while (st->step())
        row(st->column(0), st->column(1), st->column(2).toString());
    return true;
}

void TfrmGLAccountsTree::checkMove(const QVariant &key, const QVariant &newParent) const
{
    const ui::TypeTreeModel *model = DBTreeView1->treeModel();
    const QModelIndex target = model->indexOfKey(newParent);
    const QModelIndex node = model->indexOfKey(key);
    // With A over B over C, moving A under C is refused because C lies below A. A move to the top
    // level has no valid target and passes.
    if (target.isValid() && node.isValid() && model->isBelow(target, node))
        throw ui::UserError(QStringLiteral("循环"));
}

void TfrmGLAccountsTree::newAccount(
    const QString &name, std::optional<qint64> parentId, int accountType)
{
    ui::Hourglass hourglass;
    core::showPrepared(new TfrmGLAccount(database()),
        [&](TfrmGLAccount &f) { f.NewRecord(name, parentId, accountType); });
}

void TfrmGLAccountsTree::mnuNewClick()
{
    const ui::TypeTreeModel *model = DBTreeView1->treeModel();
    const QModelIndex selected = DBTreeView1->currentIndex();
    // A sibling of the selected node: under its parent, or at the top level.
    std::optional<qint64> parentId;
    if (selected.isValid()) {
        // For a top-level node the parent index is invalid and yields no usable key, so parentId
        // stays empty and the new account is top-level too.
        if (const QVariant key = model->keyOf(selected.parent()); key.isValid() && !key.isNull())
            parentId = key.toLongLong();
    }
    newAccount(QStringLiteral("新建科目"), parentId, 0);
}

void TfrmGLAccountsTree::btnNewChildClick()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    if (!selected.isValid())
        return;
    const ui::TypeTreeModel *model = DBTreeView1->treeModel();
    // A child of an asset is an asset: the editor starts from the parent's type.
    const int type = tblGLAccnt->fieldByName(QStringLiteral("AccountType"))->asInteger();
    // Under 现金 the suggested name is "现金 -> 子科目名称", and the key of 现金 becomes the parent.
    newAccount(model->nameOf(selected) + QStringLiteral(" -> 子科目名称"),
        model->keyOf(selected).toLongLong(), type);
}

void TfrmGLAccountsTree::mnuEditClick()
{
    DBTreeView1->editCurrentName();
}

void TfrmGLAccountsTree::editCurrentRow()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    if (!selected.isValid())
        return;
    ui::Hourglass hourglass;
    const qint64 id = DBTreeView1->treeModel()->keyOf(selected).toLongLong();
    core::showPrepared(
        new TfrmGLAccount(database()), [id](TfrmGLAccount &f) { return f.EditRecord(id); });
}

void TfrmGLAccountsTree::btnMoveUpClick()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    // A top-level node has no parent to leave, so the command does nothing.
    if (!selected.isValid() || !selected.parent().isValid())
        return;
    // With A over B over C, moving C puts it under A; moving B passes an invalid index, which
    // stands for the top level.
    DBTreeView1->moveNode(selected, selected.parent().parent());
}

void TfrmGLAccountsTree::mnuDeleteClick()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    // locate brings the table to the selected node's row. If it fails nothing is deleted, since
    // deleteRecord would otherwise take whichever row is current.
    if (!selected.isValid() || !DBTreeView1->treeModel()->locate(selected))
        return;
    tblGLAccnt->deleteRecord();
}

} // namespace ledger
