/*
 * Runs the year end from a small modal-style dialog, with all the work done in the OK handler
 * while the GLActual lock is held. A refusal can come from the first check or from the carry
 * itself; either way the dialog is closed before the error is thrown.
 */
#include "ledger/YearEndForm.h"

#include "core/PostingDialog.h"
#include "ledger/LedgerError.h"
#include "ledger/YearEnd.h"
#include "store/LockGuard.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledger {

TfrmYearEnd::TfrmYearEnd(const store::DatabasePtr &db, int fiscalYear, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmYearEnd"), parent)
    , db_(db)
    , fiscalYear_(fiscalYear)
{
    setWindowTitle(QStringLiteral("年度结帐"));
    lblProcess = new QLabel(QStringLiteral("总账:结转余额,等"), this);
    lblProcess->setObjectName(QStringLiteral("lblProcess"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 would show Qt's busy animation; 0 to 1 shows an empty bar.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    btnOK = ui::okButton(this, &TfrmYearEnd::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblProcess);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(360, 120);
    setFixedSize(size());
    recordClientSize();
}

void TfrmYearEnd::btnOKClick()
{
    // Voucher posting takes the same lock: neither runs while the other writes the totals.
    store::TableLockGuard lock(*db_);
    core::lockWithRetry(lock, QStringLiteral("GLActual"),
        QStringLiteral("无法锁定总账决算表... 该表正在被另一任务更新."));
    lblProcess->setText(QStringLiteral("正在检查数据..."));
    // The work below blocks the event loop, so the new text is painted at once instead of waiting
    // for it.
    lblProcess->repaint();
    if (const QString refusal = yearEndRefusal(*db_, fiscalYear_); !refusal.isEmpty()) {
        // Must come before the throw, which leaves the handler and would otherwise keep the dialog
        // open.
        reject();
        throw ui::UserError(refusal);
    }
    lblProcess->setText(QStringLiteral("总账: 结转余额,等等."));
    lblProcess->repaint();
    ui::Hourglass hourglass;
    try {
        runYearEnd(*db_, fiscalYear_, [this](int done, int total) {
            // The total is known only once the rows are read. A year without totals rows never
            // gets here, and the bar stays empty.
            ProgressBar1->setRange(0, total);
            ProgressBar1->setValue(done);
        });
    } catch (const Error &e) {
        // Something was posted between the check and the carry-forward, or a balance does not fit
        // in an amount.
        reject();
        throw ui::UserError(e.text());
    }
    accept();
}

} // namespace ledger
