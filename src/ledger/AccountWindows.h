#pragma once
#include <QString>

#include <QtGlobal>

#include <optional>

class QWidget;

namespace core {
class ModuleContext;
}

// The account windows as the rest of the program reaches them: their registration in
// core::registry(), the commands that open a window at an account, and what those commands need
// of the windows they open.
namespace ledger {

// Registers the factories of frmGLAccounts, frmGLAccountsTree and frmGLAccountSearch (the
// dialogs are made by the windows that use them) and offers the chart's picker as the "account"
// picker of `context`. Each window is made on the context's company and keeps the context, which
// it hands on to the commands below. The registrations last as long as the context.
void registerAccountWindows(core::ModuleContext &context);
// The kind under which the chart offers its picker.
QString accountPickerKind();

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
    // Nothing clears the choice and the box.
    virtual void SetGLAccountID(std::optional<qint64> accountId) = 0;
};

// The commands below check their right through `context`, the context of the window that runs
// them (every right passes without one).
//
// The account list's command for the account buttons of other editors: right "GLAccounts",
// create or reuse frmGLAccounts, reset its filter dialog and switch its filter off, restore and
// show it, then put it on `accountId` (else the first row). Returns the list, or nullptr when the
// right was refused. `description` is the right's description the caller asks with ("科目" for
// most buttons, "会计科目" for the company's sales account).
QWidget *openGLAccountsAt(const core::ModuleContext *context, std::optional<qint64> accountId,
    const QString &description = QStringLiteral("科目"));

// "汇总(&T)": the account totals frmGLBalances (right "GLBalances"), its query run again when it
// exists, its filter off, shown at the account (else its first row).
QWidget *openAccountTotals(const core::ModuleContext *context, std::optional<qint64> accountId);
// "历史记录(&H)": the ledger history frmGLHistory (right "GLHistory") filtered to the account,
// its filter dialog set to the account.
QWidget *openAccountHistory(const core::ModuleContext *context, std::optional<qint64> accountId);
// "预算(&B)": the budget list frmGLBudget (right "GLBudget"), its query run again when it exists,
// its filter off, shown at the account (else its first row).
QWidget *openAccountBudget(const core::ModuleContext *context, std::optional<qint64> accountId);

} // namespace ledger
