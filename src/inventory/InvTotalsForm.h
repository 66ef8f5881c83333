#pragma once
#include "core/ListWindow.h"
#include "inventory/ItemDrill.h"
#include "inventory/StockFilterDialog.h"
#include "store/Database.h"
#include "ui/Dialog.h"
#include "ui/ListForm.h"

#include <optional>

class QAction;
class QMenu;
class QMenuBar;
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

class StockTotalsQuery;
class TfrmInvTotalsFilter;

// The stock totals (frmInvTotals, "库存汇总"): the quantity on hand of every item in every
// warehouse, read only; the item types as a tree beside the list, where a click shows the
// balances of that type and of every type below it; a filter by item and warehouse, sort by item
// number or name, find, print, and the stock history of the current row. Hidden when closed and
// reused.
class TfrmInvTotals : public ui::ListForm,
                      public core::ListWindow,
                      public ItemDrillWindow,
                      public ItemLocatingWindow,
                      public StockFilterTarget
{
    Q_OBJECT
public:
    explicit TfrmInvTotals(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmInvTotals() override;

    const store::DatabasePtr &database() const { return db_; }

    StockTotalsQuery *qryIBalance;
    store::Table *tblItemType;
    ui::DataSource *dsIBalance, *dsItemType;
    ui::DbGrid *DBGrid1;
    ui::DbTree *DBTreeView1;
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *mnuPrint, *mnuExit, *mnuFind, *mnuFilter, *mnuSortItemno, *mnuSortDescription;
    QAction *mnuHistory, *mnuRefresh, *mnuHelp;
    QAction *btnFind, *btnFilter, *popHistory;

    void mnuPrintClick();
    void btnFindClick();
    void mnuFilterClick();
    void mnuSortItemnoClick();
    void mnuSortDescriptionClick();
    void mnuHistoryClick();
    void mnuRefreshClick();
    void mnuHelpClick();
    // A click in the type tree: the balances of the type and of every type below it.
    void DBTreeView1Click();

    // The current row's item and warehouse; nothing on an empty list.
    struct Row
    {
        qint64 itemId;
        qint64 warehouseId;
    };
    std::optional<Row> currentRow() const;

    // The item list's drill: only that item's balances, the filter mark on.
    void showItemOnly(qint64 itemId) override;
    // The first row of the item in the list's order and filter; false when it has none.
    bool locateItem(qint64 itemId) override;
    void applyStockFilter(const QString &filterText) override;
    // The filter dialog, made on first use.
    TfrmInvTotalsFilter &filterDialog();

    // core::ListWindow over "qryIBalance".
    void FormShow() override;
    void openDataset(const QString &name) override;

    void editCurrentRow() override { mnuHistoryClick(); }

protected:
    void formShown() override { FormShow(); }

private:
    void buildWindow();
    void checkName(const QString &name) const;
    void reorder(const QString &orderLine);

    store::DatabasePtr db_;
};

} // namespace inventory
