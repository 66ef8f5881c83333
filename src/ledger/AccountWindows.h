#pragma once
#include "store/Database.h"

#include <QString>

#include <functional>

class QWidget;

// The account windows as the rest of the program reaches them: their registration in
// core::registry(), the commands that open a window at an account, and what those commands need
// of the windows they open.
namespace ledger {

// The open company's database, asked each time a window is made.
using CompanyDatabase = std::function<store::DatabasePtr()>;
// The rights check of the main window (TfrmKorvanta::CheckSecurity): false, after its own
// message, when the current user lacks `right`.
using CheckSecurity = std::function<bool(const QString &right, const QString &description)>;

// Registers the factories of frmGLAccounts, frmGLAccountsTree and frmGLAccountSearch (the
// dialogs are made by the windows that use them). Each window is made on `company`'s database,
// by default the session's open company; `check` guards the commands below (by default every
// right passes).
void registerAccountWindows(CompanyDatabase company = {}, CheckSecurity check = {});
void unregisterAccountWindows();
// The company and the check in use; companyDatabase() throws store::Error when no company is
// open.
store::DatabasePtr companyDatabase();
bool checkSecurity(const QString &right, const QString &description);

// A window that shows accounts and can be put on one: the account list and tree, the account
// totals (frmGLBalances) and the budget list (frmGLBudget). The find dialog and the drill
// commands position them through it.
class AccountLocator
{
public:
    virtual ~AccountLocator() = default;
    // Makes `accountId` the current row; false, leaving the row, when the window does not show
    // it.
    virtual bool locateAccount(qint64 accountId) = 0;
};

// The ledger history's filter dialog (frmGLHistoryFilter), set to one account by the history
// command of the account windows.
class AccountFilterDialog
{
public:
    virtual ~AccountFilterDialog() = default;
    // Chooses the account and shows its number in the dialog's account-number box.
    virtual void SetGLAccountID(qint64 accountId) = 0;
};

// The account list's command for the account buttons of other editors: right "GLAccounts",
// create or reuse frmGLAccounts, reset its filter dialog and switch its filter off, restore and
// show it, then put it on `accountId` (else the first row). Returns the list, or nullptr when the
// right was refused.
QWidget *openGLAccountsAt(qint64 accountId);

// "汇总(&T)": the account totals frmGLBalances (right "GLBalances"), its query run again when it
// exists, its filter off, shown at the account (else its first row).
QWidget *openAccountTotals(qint64 accountId);
// "历史记录(&H)": the ledger history frmGLHistory (right "GLHistory") filtered to the account,
// its filter dialog set to the account.
QWidget *openAccountHistory(qint64 accountId);

} // namespace ledger
