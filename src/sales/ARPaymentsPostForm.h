#pragma once
#include "core/PostingDialog.h"
#include "sales/ReceiptFamily.h"
#include "store/Database.h"

namespace core {
class ModuleContext;
}

namespace sales {

// The tables the receipt posting locks, in its order (JVCtl, ARPmt, CBalance, ARInv), with their
// questions; the receipt list's delete takes the same. ARInv is locked last so that an invoice
// printing in another copy makes the posting wait instead of failing halfway.
std::vector<core::PostingLock> receiptPostingLocks();

// "销售收款单 登帐": the receipt posting dialog, on the posting frame. Posts every unposted
// receipt of an existing customer (sales::receiptPosting, each voucher dated its receipt) in key
// order, and lists the receipts left unposted with their reasons.
//
// OK refuses while a receipt editor (frmARPayment or a later copy) is open. The result is
// Accepted once every lock was had and the run took place, even when an error stopped it part
// way (the receipts before it stay posted whole); Rejected otherwise.
class TfrmARPaymentsPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmARPaymentsPost(store::DatabasePtr db, QWidget *parent = nullptr);
    // The posting of another receipt family (its tables, locks, editor and words).
    TfrmARPaymentsPost(
        const ReceiptFamily &receipts, store::DatabasePtr db, QWidget *parent = nullptr);

    // The receipt list's calling order after its post command and on its close.
    static bool offer(const store::DatabasePtr &db);
    static bool run(const store::DatabasePtr &db);
};

// Registers the posting dialog under "frmARPaymentsPost".
void registerReceiptPosting(core::ModuleContext &context);

} // namespace sales
