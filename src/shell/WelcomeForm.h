#pragma once
#include "shell/CompanyDatabaseForm.h"
#include "ui/Dialog.h"

class QPushButton;
class QRadioButton;
namespace shell {

// The welcome dialog shown at start when no company is known yet (or only
// the sample company is registered). Accepted once a company is open and the
// user logged in: the sample company (created first when its folder holds
// none) or a new company made through the creation dialog and its wizard;
// the choice names it. Rejected when the user cancelled, on which the
// program ends.
CompanyChoice runWelcome(const CompanyHost &host, QWidget *parent);

class TfrmWelcome : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmWelcome(shell::CompanyHost host, QWidget *parent = nullptr);

    // Opens or creates the chosen company; stays open when that fails or its
    // dialog is cancelled, and closes with Cancel when the login is given up.
    void btnOKClick();
    const shell::CompanyChoice &choice() const { return choice_; }

    QRadioButton *rbSample;
    QRadioButton *rbNew;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void openSample();
    void endWithTheProgram();

    shell::CompanyHost host_;
    shell::CompanyChoice choice_;
};

} // namespace shell
