#pragma once
#include "store/Database.h"
#include "ui/EditForm.h"

#include <optional>

class QPushButton;
class QTabWidget;

namespace store {
class Query;
class Table;
} // namespace store
namespace ui {
class DataSource;
class DbCheck;
class DbEdit;
class DbMemo;
class DbRadioGroup;
} // namespace ui
namespace ledger {

// The account editor (frmGLAccount): one account of the chart in its own table. A new account
// takes the highest GLAccountID plus one when it is first stored; number, name and type are
// required. Several editors may be open at once; each frees itself when closed.
class TfrmGLAccount : public ui::EditForm
{
    Q_OBJECT
public:
    explicit TfrmGLAccount(const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmGLAccount() override;

    store::Table *tblGLAccnt;
    store::Query *qryLastID;
    ui::DataSource *dsGLAccnt;

    QTabWidget *PageControl1;
    QWidget *tabGeneral;
    QWidget *tabNotes;
    ui::DbEdit *editGLAccount;
    ui::DbCheck *chkSuspended;
    ui::DbEdit *editAccountName;
    ui::DbRadioGroup *radioAccountType;
    ui::DbMemo *memoNotes;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Starts a new account, not suspended. The account tree gives the new node's name, its
    // parent (nothing: the top level) and a type to start from (0: none chosen).
    void NewRecord(const QString &name = {}, std::optional<qint64> parentId = std::nullopt,
        int accountType = 0);
    // Puts the editor on account `accountId`; false when there is no such account.
    bool EditRecord(qint64 accountId);

    // 确定(&O): while editing or inserting, the checks and the store (SaveRecord); then the open
    // account list and tree go to the account and the editor closes.
    void btnOKClick();
    // 取消(&C): the changes are dropped and the editor closes.
    void btnCancelClick();
    // The tab 概要 in front, the focus in the account number.
    void FormShow();

    // The checks in order (number, name, type: "字段 '科目编号' 必须输入数值！" and so on, with the
    // focus on the control), a new account's identifier, and the store; a key violation fails
    // with "科目编号已经存在！". Throws ui::UserError, or the store's own error.
    void SaveRecord();
    // GLAccountID of the record shown (0 for a new one not yet stored).
    qint64 accountId() const;

    void saveChanges() override;
    void discardChanges() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateCaption();

    store::DatabasePtr db_;
};

} // namespace ledger
