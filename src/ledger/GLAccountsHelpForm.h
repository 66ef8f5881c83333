#pragma once
#include "ui/Dialog.h"

class QLabel;
class QPushButton;
namespace ledger {

// The chart of accounts' help dialog (frmGLAccountsHelp): one paragraph on what accounts are.
class TfrmGLAccountsHelp : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmGLAccountsHelp(QWidget *parent = nullptr);

    QLabel *lblHelp;
    QPushButton *btnOK;
};

} // namespace ledger
