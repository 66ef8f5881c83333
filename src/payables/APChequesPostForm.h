#pragma once
#include "core/PostingDialog.h"

namespace payables {

// The cheque posting (付款单 登帐) on the posting frame: every numbered unposted cheque, whole,
// under the locks of chequePostingLocks().
class TfrmAPChequesPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmAPChequesPost(store::DatabasePtr db, QWidget *parent = nullptr);
};

core::PostingFamily chequePostingFamily();

} // namespace payables
