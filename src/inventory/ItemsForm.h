#pragma once
#include "core/ListWindow.h"
#include "inventory/ItemDrill.h"
#include "store/Database.h"
#include "ui/ListForm.h"

#include <optional>

class QAction;
class QMenu;
class QToolBar;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
class DbTree;
} // namespace ui

namespace inventory {

class TfrmItem;

// The item list (frmItems): the item types as a read-only tree beside the grid, where a click
// shows the items of that type and of every type below it; new, edit and delete through the
// guard of every column naming an item; filter, find, sort, print, and the drills to the stock
// totals and history of the current item. Closing frees it.
class TfrmItems : public ui::ListForm, public core::ListWindow, public ItemLocatingWindow
{
    Q_OBJECT
public:
    explicit TfrmItems(const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmItems() override;

    store::Table *tblItem;
    store::Table *tblItemType;
    ui::DataSource *dsItem;
    ui::DataSource *dsItemType;
    ui::DbGrid *DBGrid1;
    ui::DbTree *DBTreeView1;
    QToolBar *ToolBar;
    QMenu *PopupMenu;
    QAction *btnNew, *btnEdit, *btnDelete, *btnFilter, *btnFind;
    QAction *mnuPrint, *mnuExit, *mnuNew, *mnuEdit, *mnuDelete, *mnuFind, *mnuFilter;
    QAction *mnuSortNumber, *mnuSortName, *mnuTotals, *mnuHistory, *mnuRefresh, *mnuHelp;

    void FormShow() override;
    // The item editor, in the list's context (its account and type buttons use it).
    TfrmItem *newEditor() const;
    void mnuNewClick();
    void mnuEditClick();
    void mnuDeleteClick();
    void mnuFilterClick();
    void mnuFindClick();
    void mnuSortNumberClick();
    void mnuSortNameClick();
    void mnuTotalsClick();
    void mnuHistoryClick();
    void mnuRefreshClick();
    void mnuPrintClick();
    void mnuHelpClick();
    void mnuExitClick() { close(); }
    // A click in the type tree: the items of the type and of every type below it.
    void DBTreeView1Click();
    void editCurrentRow() override { mnuEditClick(); }

    const store::DatabasePtr &database() const { return db_; }
    // The current item's key; nothing on an empty list.
    std::optional<qint64> currentItem() const;
    bool locateItem(qint64 itemId) override;
    // The filter text the list shows now (the tree's or the filter dialog's).
    QString filterText() const;

protected:
    void formShown() override { FormShow(); }

private:
    bool confirmDelete();

    store::DatabasePtr db_;
    bool confirmed_ = false;
};

} // namespace inventory
