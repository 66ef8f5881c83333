#pragma once
#include "core/PostingDialog.h"
#include "store/Database.h"

namespace core {
class ModuleContext;
}

namespace sales {

// The tables the sales invoice posting locks, in its order (JVCtl, ARInv, CBalance, IBalance),
// with their questions; the invoice list's delete takes the same.
std::vector<core::PostingLock> invoicePostingLocks();

// "销售单据 登帐": the sales invoice posting dialog, on the posting frame. Posts every printed,
// unposted invoice (sales::invoicePosting, dated the day of the run) in key order.
//
// The invoices are fixed when it is made. OK refuses while an invoice editor (frmARInvoice or a
// later copy) is open, locks JVCtl, ARInv, CBalance and IBalance in this order (each with its
// retry question), posts, and lists the invoices left unposted with their reasons. The result is
// Accepted once every lock was had and the run took place, even when an error stopped it part way
// (the invoices before it stay posted whole, so the voucher posting is still offered); Rejected
// otherwise.
class TfrmARInvoicesPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesPost(store::DatabasePtr db, QWidget *parent = nullptr);

    // The invoice list's calling order after its post command and on its close
    // (core::PostingDialog::offer and run).
    static bool offer(const store::DatabasePtr &db);
    static bool run(const store::DatabasePtr &db);
};

// Registers the posting dialog under "frmARInvoicesPost" (the invoice list opens it by that
// name) and the openers of an invoice from the histories: the ledger's words "销售"/"单据" and
// the stock history's "销售". An opener makes the editor registered as "frmARInvoice" and opens
// the invoice in it; it throws ui::UserError when no such editor is registered or the invoice is
// gone.
void registerInvoicePosting(core::ModuleContext &context);

} // namespace sales
