#pragma once
#include "ui/Dialog.h"

#include <QString>

class QLabel;
class QPushButton;
namespace shell {

// Dials a telephone number through the modem on the port of "DialerPort" ("com1" to "com4").
// Made once at start-up and kept for the whole run. Callers set ContactName and PhoneNumber,
// then show it modally (execute()); OK dials, asks the user to pick up and confirm, then hangs
// the modem up.
//
// Only the dialling characters of PhoneNumber reach the modem (Modem::dialingDigits), so a
// stored phone text can never carry a modem command; a number without any counts as empty.
class TfrmDialer : public ui::Dialog
{
    Q_OBJECT
public:
    // `settingsPath`: the settings file; empty means Korvanta.ini in the program's directory.
    explicit TfrmDialer(const QString &settingsPath = {}, QWidget *parent = nullptr);

    QString ContactName;
    QString PhoneNumber;

    QLabel *Label1;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnSetup;

    // The port of the last dial, 0 to 3 for COM1 to COM4 (0 before the first): what a
    // "DialerPort" other than the four names dials through.
    int port() const { return port_; }

    void FormShow();
    // Dials, then closes with OK.
    void btnOKClick();
    void btnSetupClick();
    // The dial itself; nothing happens for an empty number, and every failure is shown.
    void Dial();

    QString settingsPath() const { return settingsPath_; }

    // Closing puts the focus back on OK for the next call.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString settingsPath_;
    int port_ = 0;
};

} // namespace shell
