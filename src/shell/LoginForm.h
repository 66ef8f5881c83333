#pragma once
#include "ui/Dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace store {
class Table;
}

namespace shell {

class Session;

// The login dialog: a user picked from the company's users and that user's password. It
// succeeds only on a password that matches; the number of attempts is not limited. A password
// still stored as plain text (older data, the sample company) is replaced by its hash once it
// has been matched. Neither the typed password nor the stored value is ever shown or logged.
class TfrmLogin : public ui::Dialog
{
    Q_OBJECT
public:
    // `tblUsers`, open, is the main window's table; `session.CurrentUser` is set on success.
    TfrmLogin(store::Table &tblUsers, Session &session, QWidget *parent = nullptr);

    void cboUserNameChange();
    void btnOKClick();
    void btnCancelClick();

    QComboBox *cboUserName;
    QLineEdit *PassWordEdit;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void upgradeStoredPassword(const QString &stored, const QString &typed);

    store::Table &tblUsers_;
    Session &session_;
};

} // namespace shell
