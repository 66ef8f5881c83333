#pragma once
#include "sales/ARPaymentsPostForm.h"

namespace retail {

// "零售收款单 登帐": the receipt posting on the retail tables. Posts every unposted retail
// receipt of an existing buyer in key order, each voucher dated its receipt, and lists the
// receipts left unposted with their reasons. OK refuses while a retail receipt editor
// (frmARPaymentPOS or a later copy) is open; a customer receipt editor does not stop it. Locks
// JVCtl, ARPmtPOS, BBalance and ARInvPOS, in this order.
class TfrmARPaymentsPOSPost : public sales::TfrmARPaymentsPost
{
    Q_OBJECT
public:
    explicit TfrmARPaymentsPOSPost(store::DatabasePtr db, QWidget *parent = nullptr);
};

// Registers the posting dialog under "frmARPaymentsPOSPost".
void registerRetailReceiptPosting(core::ModuleContext &context);

} // namespace retail
