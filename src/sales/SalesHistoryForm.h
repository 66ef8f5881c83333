#pragma once
#include "core/ListWindow.h"
#include "store/Database.h"
#include "ui/ListForm.h"

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace store {
class Query;
}
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

namespace sales {

class SalesHistoryRows;
struct SalesHistoryLines;

// The sales history (frmSalesHistory, "销售历史记录"): lines of posted invoices, newest first, read
// only, as the filter dialog selected them; prints them and opens a line's invoice. Made by the
// filter's OK; closing frees it.
class TfrmSalesHistory : public ui::ListForm, public core::ListWindow
{
    Q_OBJECT
public:
    explicit TfrmSalesHistory(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmSalesHistory() override;

    store::Query *qryARInvDet;
    ui::DataSource *dsARInvDet;
    ui::DbGrid *DBGrid1;
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *mnuPrint, *mnuExit, *mnuFilter, *mnuInvoice, *mnuRefresh, *mnuHelp;
    QAction *btnFilter, *popInvoice;
    QAction *mnuFind, *btnFind; // hidden, without effect

    // The filter's lines into the query, which is reopened; `filtered` sets the filter mark.
    void applyFilter(const SalesHistoryLines &lines);

    void mnuPrintClick();
    void mnuFilterClick();
    void mnuInvoiceClick();
    void mnuRefreshClick();
    void mnuHelpClick();
    void btnFindClick() { }

    // core::ListWindow over "qryARInvDet".
    void FormShow() override;
    void refreshDataset(const QString &name) override;
    void editCurrentRow() override { mnuInvoiceClick(); }

protected:
    void formShown() override { FormShow(); }
    void updateCaption() override;

private:
    void buildWindow();

    store::DatabasePtr db_;
    std::unique_ptr<SalesHistoryRows> rows_;
};

} // namespace sales
