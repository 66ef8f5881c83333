#pragma once
#include "store/Database.h"
#include "ui/Dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace ledger {

// The year-end dialog (frmYearEnd, "年度结帐"): OK takes the GLActual lock (Cancel/Retry while
// another copy holds it), checks and carries the fiscal year's balances into the next year
// (ledger::runYearEnd, one transaction) and ends with OK; a refusal closes it as cancelled and
// shows why. The lock is released on every path.
class TfrmYearEnd : public ui::Dialog
{
    Q_OBJECT
public:
    // `fiscalYear`: the year to close, as the company row stores it.
    TfrmYearEnd(const store::DatabasePtr &db, int fiscalYear, QWidget *parent = nullptr);

    QLabel *lblProcess;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    int fiscalYear() const { return fiscalYear_; }
    void btnOKClick();

private:
    store::DatabasePtr db_;
    int fiscalYear_;
};

} // namespace ledger
