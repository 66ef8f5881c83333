#pragma once
#include "ledger/AccountYearList.h"
#include "ledger/GLTotals.h"

class QMenu;
class QMenuBar;
class QToolBar;

namespace ledger {

// The account totals (frmGLBalances): one row per account and year of GLActual (an account
// without totals once, with empty figures), the twelve periods as balances or net changes. Read
// only; drills to the account's history and budget. Hidden when closed and reused.
class TfrmGLBalances : public AccountYearList
{
    Q_OBJECT
public:
    explicit TfrmGLBalances(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmGLBalances() override;

    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *mnuAuto, *mnuBalance, *mnuNetChange, *mnuBudget, *mnuHistory;
    QAction *mnuGLTotalsHelp, *popBudget, *popHistory;

    TotalsMode mode() const;

    void mnuPrintClick();
    void setMode(QAction *item);
    void mnuBudgetClick();
    void mnuHistoryClick();
    void mnuGLTotalsHelpClick();

    void editCurrentRow() override { mnuHistoryClick(); }

protected:
    AccountYearFilter *filterDialog() override;

private:
    void buildWindow();
};

// The totals filter (frmGLBalancesFilter): account type and year.
class TfrmGLBalancesFilter : public AccountYearFilter
{
    Q_OBJECT
public:
    explicit TfrmGLBalancesFilter(QWidget *parent = nullptr);
    static TfrmGLBalancesFilter *instance();
};

} // namespace ledger
