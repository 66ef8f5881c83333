#pragma once
#include "ui/Dialog.h"

class QLabel;
class QPushButton;
namespace shell {

// The about box: modal, made for each showing and freed when closed.
class TfrmAbout : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *ProgramIcon;
    QLabel *Image1; // the logo
    QLabel *ProductName; // "财务进销存管理系统"
    QLabel *Version; // "5.1版"
    QLabel *lblWebAddress;
    QPushButton *OKButton;
    QPushButton *btnHelp; // hidden; help topic 500

    void lblWebAddressClick();
    void btnHelpClick();
};

} // namespace shell
