/*
 * Lets the user pick one of four serial ports and keeps the choice in the settings file. Showing
 * the dialog turns the stored name into a button index, and OK turns the index back into a name.
 * The button group ties the two together, as its button ids are the same 0 to 3 that portIndex and
 * setPortIndex use.
 */
#include "shell/DialerSetupForm.h"

#include "shell/KorvantaSettings.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
namespace shell {

TfrmDialerSetup::TfrmDialerSetup(const QString &settingsPath, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmDialerSetup"), parent)
    , settingsPath_(settingsPath)
{
    setWindowTitle(QStringLiteral("拨号器设置"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(general, QStringLiteral("概要"));

    radioPort = new QGroupBox(QStringLiteral("端口"), general);
    radioPort->setObjectName(QStringLiteral("radioPort"));
    portGroup_ = new QButtonGroup(this);
    auto *grid = new QGridLayout(radioPort);
    // Two columns, filled top to bottom: COM1 and COM2 left, COM3 and COM4 right.
    for (int i = 0; i < 4; ++i) {
        radioCom[i] = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), radioPort);
        radioCom[i]->setObjectName(QStringLiteral("radioPortCOM%1").arg(i + 1));
        // The explicit id makes checkedId() return the port index directly, and -1 while no button
        // is checked.
        portGroup_->addButton(radioCom[i], i);
        // For i = 2 (COM3) this gives row 0, column 1; for i = 1 (COM2) row 1, column 0.
        grid->addWidget(radioCom[i], i % 2, i / 2);
    }
    auto *page = new QVBoxLayout(general);
    page->addWidget(radioPort);
    page->addStretch();

    btnOK = ui::okButton(this, &TfrmDialerSetup::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
}

int TfrmDialerSetup::portIndex() const
{
    return portGroup_->checkedId();
}

void TfrmDialerSetup::setPortIndex(int index)
{
    if (index >= 0 && index < 4) {
        radioCom[index]->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go.
    portGroup_->setExclusive(false);
    for (QRadioButton *button : radioCom)
        button->setChecked(false);
    // Must be restored after the clearing, or several ports could be checked together from then
    // on.
    portGroup_->setExclusive(true);
}

void TfrmDialerSetup::FormShow()
{
    const shell::KorvantaSettings settings(settingsPath_);
    // The settings count ports from 1 and the buttons from 0: "com2" becomes index 1, while an
    // unknown name ends outside the range and clears the choice.
    setPortIndex(shell::KorvantaSettings::dialerPortNumber(settings.dialerPort()) - 1);
}

void TfrmDialerSetup::btnOKClick()
{
    const int index = portIndex();
    shell::KorvantaSettings settings(settingsPath_);
    // Index 2 is written as "com3", in the lower case that is recognised when it is read back; no
    // choice is written as an empty text.
    settings.setDialerPort(index < 0 ? QString() : QStringLiteral("com%1").arg(index + 1));
    accept();
}

void TfrmDialerSetup::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

} // namespace shell
