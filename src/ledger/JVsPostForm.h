#pragma once
#include "ledger/JVPosting.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QString>

#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ledger {

// Takes the whole-table lock on `table` for posting or unposting. While
// another copy of the program holds it, asks `question` (error icon, Cancel
// and Retry, Retry the default): Retry tries again, without limit or delay;
// Cancel throws the store's lock error (code::lockFailed), with nothing
// locked by this call.
void lockTableWithRetry(store::Database &db, const QString &table, const QString &question);

} // namespace ledger

// The voucher posting dialog: posts every voucher not yet posted into the
// ledger history and the account totals through ledger::postVouchers.
//
// The vouchers it posts are fixed when it is made (a voucher stored later
// waits for the next run). OK refuses while a voucher editor is open, takes
// the locks on JV and then GLActual (each with its retry question), posts,
// and lists the vouchers the posting refused (unbalanced, period not 1 to
// 12, ...) to the user instead of posting them. The result is Accepted once
// both locks were had and the run took place, even when some vouchers were
// refused or an error stopped it part way; Rejected otherwise.
class TfrmJVsPost : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmJVsPost(store::DatabasePtr db, QWidget *parent = nullptr);

    // Vouchers found waiting when the dialog was made.
    int recordCount() const { return int(ids_.size()); }
    // What the last OK posted and refused.
    const ledger::PostingResult &postingResult() const { return result_; }

    QLabel *lblRecordCount;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnOKClick();

    // The calling order of the document lists after their own posting and of
    // the voucher list's close: under the hourglass the dialog is made; with
    // no voucher waiting it is dropped unseen, else shown modally. True when
    // it ended with OK.
    static bool offer(const store::DatabasePtr &db);
    // The voucher list's post command: shown even when nothing waits.
    static bool run(const store::DatabasePtr &db);

    // The text listing the vouchers a run left unposted; empty when none.
    static QString refusedText(const ledger::PostingResult &result);

private:
    void post();

    store::DatabasePtr db_;
    std::vector<qint64> ids_;
    ledger::PostingResult result_;
};
