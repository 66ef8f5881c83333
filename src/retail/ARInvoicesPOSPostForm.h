#pragma once
#include "core/PostingDialog.h"
#include "store/Database.h"

namespace core {
class ModuleContext;
}

namespace retail {

// The tables the retail invoice posting locks, in its order (JVCtl, ARInvPOS, BBalance,
// IBalance), with their questions; the retail invoice list's delete takes the same.
std::vector<core::PostingLock> retailInvoicePostingLocks();

// "零售单据 登帐": the retail invoice posting dialog on the posting frame. Posts every printed,
// unposted retail invoice (retail::retailInvoicePosting, dated the day of the run) in key order.
// OK refuses while a retail invoice editor (frmARInvoicePOS or a later copy) is open, locks
// JVCtl, ARInvPOS, BBalance and IBalance in this order (each with its retry question), posts, and
// lists the invoices left unposted with their reasons.
class TfrmARInvoicesPOSPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesPOSPost(store::DatabasePtr db, QWidget *parent = nullptr);

    // The retail invoice list's calling order after its post command and on its close.
    static bool offer(const store::DatabasePtr &db);
    static bool run(const store::DatabasePtr &db);
};

// Registers the dialog under "frmARInvoicesPOSPost", the name the retail invoice list opens it
// by, and the printing dialog "frmARInvoicesPOSPrint" beside it (registerRetailInvoicePrinting).
void registerRetailInvoicePosting(core::ModuleContext &context);

} // namespace retail
