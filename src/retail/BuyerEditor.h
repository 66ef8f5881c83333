#pragma once
#include "sales/CustomerEditor.h"

namespace retail {

// The editor of one buyer (frmBuyer; further copies frmBuyer_1, ...): the customer editor on
// Buyer, BuyerCtl and BContact, its type on the address tab, the salesmen read when the tab
// "销售" is first shown, and the buyer's words. Frees itself when closed.
class TfrmBuyer : public sales::TfrmCustomer
{
    Q_OBJECT
public:
    TfrmBuyer(
        core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent = nullptr);
};

// A new editor on a new buyer, shown; nullptr when no number could be had (the lock message was
// shown).
TfrmBuyer *showNewBuyer(core::ModuleContext &context);
// A new editor on the buyer `buyerId`, shown; nullptr when there is no such buyer.
TfrmBuyer *showBuyer(core::ModuleContext &context, qint64 buyerId);

} // namespace retail
