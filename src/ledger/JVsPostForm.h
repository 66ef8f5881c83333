#pragma once
#include "core/PostingDialog.h"
#include "ledger/JVPosting.h"
#include "store/Database.h"

namespace ledger {

// The tables the voucher posting locks, in its order, with their questions; a list's delete of a
// voucher takes the same.
std::vector<core::PostingLock> voucherPostingLocks();

// The voucher posting dialog, on the posting frame: posts every voucher not yet posted into the
// ledger history and the account totals through ledger::voucherPosting.
//
// The vouchers it posts are fixed when it is made (a voucher stored later waits for the next
// run). OK refuses while a voucher editor is open, takes the locks on JV and then GLActual (each
// with its retry question), posts, and lists the vouchers the posting refused (unbalanced,
// period not 1 to 12, ...) to the user instead of posting them. The result is Accepted once both
// locks were had and the run took place, even when some vouchers were refused or an error
// stopped it part way; Rejected otherwise.
class TfrmJVsPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmJVsPost(store::DatabasePtr db, QWidget *parent = nullptr);

    // The calling order of the document lists after their own posting and of the voucher list's
    // close: with no voucher waiting the dialog is dropped unseen (core::PostingDialog::offer).
    static bool offer(const store::DatabasePtr &db);
    // The voucher list's post command: shown even when nothing waits.
    static bool run(const store::DatabasePtr &db);
};

} // namespace ledger
