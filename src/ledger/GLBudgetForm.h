#pragma once
#include "ledger/AccountYearList.h"

class QMenu;
class QMenuBar;
class QToolBar;

namespace store {
class Table;
}

namespace ledger {

class TfrmGLBudgetAccount;

// The budget list's SQL: every account with its GLBudget rows (alias B).
const AccountYearSql &budgetSqlText();

// The budget list (frmGLBudget): every account with its budget rows of GLBudget (an account
// without budget once, with empty year and amounts). New and edit open a budget editor each;
// delete asks first. Drills to the account's totals and history. Hidden when closed and reused.
class TfrmGLBudget : public AccountYearList
{
    Q_OBJECT
public:
    explicit TfrmGLBudget(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmGLBudget() override;

    store::Table *tblGLBudget; // for deleting
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *btnNew, *mnuNew, *btnEdit, *mnuEdit, *btnDelete, *mnuDelete;
    QAction *mnuTotals, *mnuHistory, *mnuGLBudgetHelp;
    QAction *popNew, *popEdit, *popDelete, *popTotals, *popHistory;

    // The editors they open (also returned to the caller, for tests and the tools).
    TfrmGLBudgetAccount *mnuNewClick();
    TfrmGLBudgetAccount *mnuEditClick();
    void mnuDeleteClick();
    void mnuTotalsClick();
    void mnuHistoryClick();
    void mnuPrintClick();
    void mnuGLBudgetHelpClick();

    // Runs the query again and stands on the budget row (accountId, year), else on the
    // account's first row, else on the first row.
    void reopenAt(qint64 accountId, int year);

    void editCurrentRow() override { mnuEditClick(); }

protected:
    AccountYearFilter *filterDialog() override;

private:
    void buildWindow();
};

// The budget filter (frmGLBudgetFilter): account type and year.
class TfrmGLBudgetFilter : public AccountYearFilter
{
    Q_OBJECT
public:
    explicit TfrmGLBudgetFilter(QWidget *parent = nullptr);
    static TfrmGLBudgetFilter *instance();
};

} // namespace ledger
