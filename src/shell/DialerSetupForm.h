#pragma once
#include "ui/Dialog.h"

#include <QString>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
namespace shell {

// Chooses the serial port of the modem: "DialerPort" of the settings file, "com1" to "com4".
// Made for one use (on the stack of the dialer's setup button).
class TfrmDialerSetup : public ui::Dialog
{
    Q_OBJECT
public:
    // `settingsPath`: the settings file (KorvantaSettings::pathIn of the program's directory).
    explicit TfrmDialerSetup(const QString &settingsPath, QWidget *parent = nullptr);

    // The chosen entry of radioPort, 0 to 3 for COM1 to COM4, -1 for none; setting -1 clears
    // the choice.
    int portIndex() const;
    void setPortIndex(int index);

    QTabWidget *PageControl1;
    QGroupBox *radioPort;
    QRadioButton *radioCom[4];
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Selects the entry of "DialerPort"; any text but the four lower-case names selects none.
    void FormShow();
    // Writes the choice ("" when none) and closes with OK. Throws shell::IniWriteError when the
    // file cannot be written; the dialog then stays open.
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString settingsPath_;
    QButtonGroup *portGroup_;
};

} // namespace shell
