#pragma once
#include "core/PostingDialog.h"

namespace payables {

// The payable invoice posting (应付票据 登帐) on the posting frame: every unposted invoice of an
// existing vendor, whole, in key order, under the locks of invoicePostingLocks().
class TfrmAPInvoicesPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmAPInvoicesPost(store::DatabasePtr db, QWidget *parent = nullptr);
};

core::PostingFamily invoicePostingFamily();

} // namespace payables
