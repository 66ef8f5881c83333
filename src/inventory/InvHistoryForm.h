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
} // namespace ui

namespace inventory {

class TfrmInvHistoryFilter;

// Where the source command finds a movement's document: the word of the row, the field of IHist
// that holds the document's key. Words without a route open nothing.
struct StockSourceRoute
{
    const char *word;
    const char *keyField;
};
// The route of `word` (compared exactly), or nothing.
std::optional<StockSourceRoute> stockSourceRoute(const QString &word);

// The stock history (frmInvHistory): the movements of IHist, newest period first, read only; a
// filter by item and warehouse, the printed history, and the source command that opens the
// document a movement came from through the registry's document openers. Hidden when closed and
// reused.
class TfrmInvHistory : public ui::ListForm,
                       public core::ListWindow,
                       public ItemDrillWindow,
                       public StockFilterTarget
{
    Q_OBJECT
public:
    explicit TfrmInvHistory(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmInvHistory() override;

    const store::DatabasePtr &database() const { return db_; }

    store::Table *tblIHist;
    store::Table *tblItem;
    store::Table *tblWarehse;
    ui::DataSource *dsIHist;
    ui::DbGrid *DBGrid1;
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *mnuPrint, *mnuExit, *mnuFilter, *mnuSource, *mnuRefresh, *mnuHelp;
    QAction *btnFilter, *popSource;
    QAction *mnuFind, *btnFind; // hidden, without effect

    void mnuPrintClick();
    void mnuFilterClick();
    void mnuSourceClick();
    void mnuRefreshClick();
    void mnuHelpClick();
    void btnFindClick() { }

    // The item list's drill: only that item's movements, the filter mark on.
    void showItemOnly(qint64 itemId) override;
    // The stock totals' drill: only that item's movements in that warehouse, the filter mark on.
    void showItemInWarehouse(qint64 itemId, qint64 warehouseId);
    void applyStockFilter(const QString &filterText) override;
    // The filter dialog, made on first use.
    TfrmInvHistoryFilter &filterDialog();

    // core::ListWindow over "tblIHist".
    void FormShow() override;
    void refreshDataset(const QString &name) override;

    void editCurrentRow() override { mnuSourceClick(); }

protected:
    void formShown() override { FormShow(); }
    void updateCaption() override;

private:
    void buildWindow();
    void checkName(const QString &name) const;
    void filterOn(const QString &text);

    store::DatabasePtr db_;
};

} // namespace inventory
