#pragma once
#include "store/Database.h"
#include "ui/Dialog.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace store {
class Table;
}
namespace ledger {

// The account find dialog (frmGLAccountsFind): an account chosen by number or by name, then
// located in the window that opened it. One for the program; the opening window stores its
// form name in it: "frmGLAccounts", "frmGLAccountsTree", "frmGLBalances" or "frmGLBudget" (any
// window that is a ledger::AccountLocator).
class TfrmGLAccountsFind : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmGLAccountsFind(const store::DatabasePtr &db, QWidget *parent = nullptr);
    // The dialog on `db`, made on first use (owned by the application).
    static TfrmGLAccountsFind *instance(const store::DatabasePtr &db);

    // The chart, by name: the names of the list and the numbers looked up.
    store::Table *tblGLAccnt;
    QLineEdit *editAccount;
    QComboBox *cboAccount;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void setCallerName(const QString &formName) { caller_ = formName; }
    QString callerName() const { return caller_; }
    // GLAccountID of the name chosen, nothing for none.
    std::optional<qint64> chosenAccountId() const;

    // Resolves a typed number that no name matches yet, then locates the chosen account in the
    // calling window: "'<name>' not found" when the window does not show it.
    void btnOKClick();
    // Leaving the number box with text: the account of that number is chosen, or
    // "科目编号 '<text>' 未找到" with the focus back in the box.
    void editAccountExit();
    // Each change typed into the number box chooses the account of exactly that number, or none.
    void editAccountChange();
    // Choosing a name shows its account number.
    void cboAccountChange(int index);

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillNames();
    void choose(std::optional<qint64> accountId);
    std::optional<qint64> accountOfNumber(const QString &number) const;

    store::DatabasePtr db_;
    QString caller_;
};

} // namespace ledger
