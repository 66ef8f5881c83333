/*
 * Shows whom it is about to call, then dials through the modem and keeps the line until the user
 * has picked up the telephone. The caller fills ContactName and PhoneNumber before showing the
 * dialog, because the label is built from them at that moment. The port is read from the settings
 * file at each dial, so a choice made in the setup dialog counts for the next OK.
 */
#include "shell/DialerForm.h"

#include "shell/DialerSetupForm.h"
#include "shell/KorvantaSettings.h"
#include "shell/Modem.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
namespace shell {

TfrmDialer::TfrmDialer(const QString &settingsPath, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmDialer"), parent)
    , settingsPath_(settingsPath.isEmpty()
              ? shell::KorvantaSettings::pathIn(QCoreApplication::applicationDirPath())
              : settingsPath)
{
    setWindowTitle(QStringLiteral("拨号器"));
    ui::formRegistry().setPersistent(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(240);

    btnOK = ui::okButton(this, &TfrmDialer::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);
    btnSetup = ui::makeButton(this, QStringLiteral("btnSetup"), QStringLiteral("设置(&S)..."),
        &TfrmDialer::btnSetupClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 1);
    layout->addLayout(ui::buttonRow({ btnSetup }, { btnOK, btnCancel }));
    btnOK->setFocus();
}

void TfrmDialer::FormShow()
{
    Label1->setText(
        QStringLiteral("电话 '") + ContactName + QStringLiteral("'\n在 ") + PhoneNumber);
}

void TfrmDialer::btnOKClick()
{
    // The dialog closes whatever the dial came to: its failures have been shown.
    Dial();
    accept();
}

void TfrmDialer::btnSetupClick()
{
    TfrmDialerSetup setup(settingsPath_, this);
    setup.execute();
}

void TfrmDialer::Dial()
{
    // Checked before the settings and the port are touched, so a text without dialling characters
    // opens no modem.
    if (shell::Modem::dialingDigits(PhoneNumber).isEmpty())
        return;
    const shell::KorvantaSettings settings(settingsPath_);
    const int number = shell::KorvantaSettings::dialerPortNumber(settings.dialerPort());
    // A port name that is not recognised leaves port_ at its last value. "com3" gives number 3 and
    // so port_ 2.
    if (number > 0)
        port_ = number - 1;

    shell::Modem modem(port_);
    if (const QString failure = modem.open(); !failure.isEmpty()) {
        ui::Messages::error(failure);
        return;
    }
    if (const QString failure = modem.dial(PhoneNumber); !failure.isEmpty()) {
        ui::Messages::error(failure);
        return;
    }
    // The message box blocks until the user confirms, and the hang-up comes after it: hanging up
    // earlier would drop the call before the telephone is lifted.
    hide();
    ui::Messages::information(QStringLiteral("拿起电话.\r拨号后点击\"确定\"按钮."));
    // Nothing is left to tell the user when the hang-up cannot be written.
    modem.hangUp();
}

void TfrmDialer::done(int result)
{
    ui::Dialog::done(result);
    btnOK->setFocus();
}

void TfrmDialer::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

} // namespace shell
