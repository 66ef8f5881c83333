#pragma once
#include "core/PostingDialog.h"
#include "inventory/StockCountPosting.h"
#include "store/Database.h"

namespace inventory {

// The tables the count posting locks, in its order, with their questions; a list's delete of a
// count takes the same.
std::vector<core::PostingLock> countPostingLocks();

// The stock count posting dialog (frmInvAdjustmentsPost), on the posting frame: posts every
// count not yet posted into the stock history and the stock on hand through stockCountPosting.
//
// The counts it posts are fixed when it is made. OK refuses while a count editor is open, takes
// the locks on IAdjust and then IBalance (each with its retry question) and posts, each count
// whole. The result is Accepted once both locks were had and the run took place, also when some
// counts were refused or an error stopped it part way; Rejected otherwise.
class TfrmInvAdjustmentsPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmInvAdjustmentsPost(store::DatabasePtr db, QWidget *parent = nullptr);

    // The count list's close: with no count waiting the dialog is dropped unseen
    // (core::PostingDialog::offer).
    static bool offer(const store::DatabasePtr &db);
    // The count list's post command: shown even when nothing waits.
    static bool run(const store::DatabasePtr &db);
};

} // namespace inventory
