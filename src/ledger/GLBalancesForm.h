#pragma once
#include "core/ListWindow.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLTotals.h"
#include "store/Database.h"
#include "ui/Dialog.h"
#include "ui/ListForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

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
namespace ledger {

// The account totals (frmGLBalances): one row per account and year of GLActual (an account
// without totals once, with empty figures), the twelve periods as balances or net changes. Read
// only; drills to the account's history and budget. Hidden when closed and reused.
class TfrmGLBalances : public ui::ListForm, public core::ListWindow, public ledger::AccountLocator
{
    Q_OBJECT
public:
    explicit TfrmGLBalances(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmGLBalances() override;

    const store::DatabasePtr &database() const { return db_; }

    store::Query *qryGLAccnt;
    ui::DataSource *dsGLAccnt;
    ui::DbGrid *DBGrid1;
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *mnuPrint, *mnuExit, *mnuFind, *mnuFilter, *mnuSortAccountno, *mnuSortName;
    QAction *mnuAuto, *mnuBalance, *mnuNetChange, *mnuBudget, *mnuHistory, *mnuRefresh;
    QAction *mnuGLTotalsHelp, *btnFind, *btnFilter, *popBudget, *popHistory;

    ledger::TotalsMode mode() const;
    // The criteria the filter dialog applied; empty while the filter is off.
    ledger::TotalsFilter totalsFilter() const { return filter_; }
    // The filter dialog's OK: empty criteria switch the filter off; the query runs again and
    // FormShow sets the caption.
    void applyFilter(const ledger::TotalsFilter &filter);
    // GLAccountID of the current row, 0 when there is none.
    qint64 currentAccountId() const;

    void mnuPrintClick();
    void mnuFindClick();
    void mnuFilterClick();
    void mnuSortAccountnoClick();
    void mnuSortNameClick();
    void setMode(QAction *item);
    void mnuBudgetClick();
    void mnuHistoryClick();
    void mnuRefreshClick();
    void mnuGLTotalsHelpClick();

    // core::ListWindow over "qryGLAccnt".
    void FormShow() override;
    void refreshDataset(const QString &name) override;
    void closeDataset(const QString &name) override;
    void openDataset(const QString &name) override;
    void setDatasetFiltered(const QString &name, bool filtered) override;
    bool locateAccount(qint64 accountId) override;

    void editCurrentRow() override { mnuHistoryClick(); }

protected:
    void formShown() override { FormShow(); }

private:
    void buildWindow();
    void checkName(const QString &name) const;
    void setOrder(const QString &orderLine);
    void applyCondition();

    store::DatabasePtr db_;
    ledger::TotalsFilter filter_;
};

// The totals filter (frmGLBalancesFilter): account type and year.
class TfrmGLBalancesFilter : public ui::Dialog, public core::FilterDialog
{
    Q_OBJECT
public:
    explicit TfrmGLBalancesFilter(QWidget *parent = nullptr);
    static TfrmGLBalancesFilter *instance();

    QComboBox *cboAccountType;
    QLineEdit *editYear;
    QSpinBox *UpDownYear;
    QCheckBox *chkYearAll;

    void setTarget(TfrmGLBalances *list) { list_ = list; }
    void setFiscalYear(int year) { fiscalYear_ = year; }
    // The criteria shown; throws ui::UserError for a year that is not a whole number.
    ledger::TotalsFilter criteria() const;

    void btnOKClick();
    void btnCancelClick();
    void btnResetClick() override;
    void chkYearAllClick();
    void UpDownYearClick(int value);

protected:
    void showEvent(QShowEvent *event) override;
    // Delete in the type box clears the type.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmGLBalances *list_ = nullptr;
    int fiscalYear_ = 0;
    int savedType_ = -1;
    bool savedAll_ = true;
    QString savedYear_;
};

// "总帐汇总 帮助".
class TfrmGLBalancesHelp : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmGLBalancesHelp(QWidget *parent = nullptr);
};

} // namespace ledger
