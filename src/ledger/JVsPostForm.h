#pragma once
#include "core/PostingDialog.h"
#include "ledger/JVPosting.h"
#include "store/Database.h"

#include <QString>
namespace ledger {

// The voucher posting dialog, on the posting frame: posts every voucher not
// yet posted into the ledger history and the account totals through
// ledger::postVouchers.
//
// The vouchers it posts are fixed when it is made (a voucher stored later
// waits for the next run). OK refuses while a voucher editor is open, takes
// the locks on JV and then GLActual (each with its retry question), posts,
// and lists the vouchers the posting refused (unbalanced, period not 1 to
// 12, ...) to the user instead of posting them. The result is Accepted once
// both locks were had and the run took place, even when some vouchers were
// refused or an error stopped it part way; Rejected otherwise.
class TfrmJVsPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmJVsPost(store::DatabasePtr db, QWidget *parent = nullptr);

    // What the last OK posted and refused.
    const ledger::PostingResult &postingResult() const { return result_; }

    // The calling order of the document lists after their own posting and of
    // the voucher list's close: under the hourglass the dialog is made; with
    // no voucher waiting it is dropped unseen, else shown modally. True when
    // it ended with OK.
    static bool offer(const store::DatabasePtr &db);
    // The voucher list's post command: shown even when nothing waits.
    static bool run(const store::DatabasePtr &db);

protected:
    core::PostingOutcome runPosting(const Progress &progress) override;

private:
    ledger::PostingResult result_;
};

} // namespace ledger
