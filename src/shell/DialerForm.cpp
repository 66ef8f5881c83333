#include "shell/DialerForm.h"

#include "shell/DialerSetupForm.h"
#include "shell/KorvantaSettings.h"
#include "shell/Modem.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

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

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSetup = new QPushButton(QStringLiteral("设置(&S)..."), this);
    btnSetup->setObjectName(QStringLiteral("btnSetup"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSetup);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 1);
    layout->addLayout(buttons);

    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmDialer::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::connectHandler(btnSetup, &QPushButton::clicked, this, &TfrmDialer::btnSetupClick);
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
    if (shell::Modem::dialingDigits(PhoneNumber).isEmpty())
        return;
    const shell::KorvantaSettings settings(settingsPath_);
    const int number = shell::KorvantaSettings::dialerPortNumber(settings.dialerPort());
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
