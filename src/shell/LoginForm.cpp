#include "shell/LoginForm.h"

#include "core/PasswordHash.h"
#include "shell/Security.h"
#include "store/Error.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

namespace {

    const QString userNameField = QStringLiteral("UserName");
    const QString passwordField = QStringLiteral("Password");

} // namespace

TfrmLogin::TfrmLogin(store::Table &tblUsers, Session &session, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmLogin"), parent)
    , tblUsers_(tblUsers)
    , session_(session)
{
    setWindowTitle(QStringLiteral("用户权限安全检查"));

    cboUserName = new QComboBox(this);
    cboUserName->setObjectName(QStringLiteral("cboUserName"));
    cboUserName->setEditable(false);
    PassWordEdit = new QLineEdit(this);
    PassWordEdit->setObjectName(QStringLiteral("PassWordEdit"));
    PassWordEdit->setEchoMode(QLineEdit::Password);

    auto *fields = new QGridLayout;
    auto *lblUserName = new QLabel(QStringLiteral("用户名称"), this);
    lblUserName->setBuddy(cboUserName);
    auto *lblPassword = new QLabel(QStringLiteral("用户密码"), this);
    lblPassword->setBuddy(PassWordEdit);
    fields->addWidget(lblUserName, 0, 0);
    fields->addWidget(cboUserName, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(PassWordEdit, 1, 1);
    fields->setColumnStretch(1, 1);

    btnOK = ui::okButton(this, &TfrmLogin::btnOKClick, QStringLiteral("确定"));
    btnCancel = ui::cancelButton(this, &TfrmLogin::btnCancelClick, QStringLiteral("放弃"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(320, 130);

    // The names in key order; reading them leaves tblUsers on its last row, which is of no
    // account: choosing a name positions it again.
    tblUsers_.disableControls();
    try {
        for (tblUsers_.first(); !tblUsers_.eof(); tblUsers_.next())
            cboUserName->addItem(tblUsers_.fieldByName(userNameField)->asString());
    } catch (...) {
        tblUsers_.enableControls();
        throw;
    }
    tblUsers_.enableControls();
    cboUserName->setCurrentIndex(-1);

    ui::connectHandler(
        cboUserName, &QComboBox::currentIndexChanged, this, &TfrmLogin::cboUserNameChange);
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    cboUserName->setFocus();
}

void TfrmLogin::cboUserNameChange()
{
    if (cboUserName->currentIndex() < 0)
        return;
    tblUsers_.locate(userNameField, { cboUserName->currentText() });
    PassWordEdit->setFocus();
}

void TfrmLogin::btnOKClick()
{
    const QString typed = PassWordEdit->text();
    bool matched = false;
    QString stored;
    if (cboUserName->currentIndex() >= 0
        && tblUsers_.locate(userNameField, { cboUserName->currentText() })) {
        stored = tblUsers_.fieldByName(passwordField)->asString();
        matched = core::verifyPassword(typed, stored);
    }
    if (!matched) {
        ui::Messages::error(QStringLiteral("无效的用户名称或者密码！"), securityCaption());
        PassWordEdit->setFocus();
        PassWordEdit->selectAll();
        return;
    }
    session_.CurrentUser = cboUserName->currentText();
    if (core::needsUpgrade(stored))
        upgradeStoredPassword(stored, typed);
    accept();
}

void TfrmLogin::btnCancelClick()
{
    reject();
}

void TfrmLogin::upgradeStoredPassword(const QString &stored, const QString &typed)
{
    // The login stands even when the row cannot be written now (another copy holds the table,
    // a read-only company): the value stays as it was and is upgraded at a later login.
    try {
        tblUsers_.edit();
        // Only when the row still holds what was matched: another copy may have set a new
        // password since the dialog read it.
        store::Field *password = tblUsers_.fieldByName(passwordField);
        if (password->asString() != stored) {
            tblUsers_.cancel();
            return;
        }
        password->setAsString(core::hashPassword(typed));
        tblUsers_.post();
    } catch (const store::Error &) {
        if (tblUsers_.state() != store::DatasetState::Browse)
            tblUsers_.cancel();
    }
}

} // namespace shell
