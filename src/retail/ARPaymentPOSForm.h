#pragma once
#include "sales/ARPaymentForm.h"

namespace retail {

// The retail receipt editor (零售收款单): the receipt editor on ARPmtPOS and ARInvPmtPOS, its
// identifiers counted in ARPmtCtlPOS, the buyer in the customer's place and the retail texts. A
// line offers only the buyer's posted retail invoices that are still owed.
class TfrmARPaymentPOS : public sales::TfrmARPayment
{
    Q_OBJECT
public:
    explicit TfrmARPaymentPOS(store::DatabasePtr db, QWidget *parent = nullptr);

    static TfrmARPaymentPOS *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // nullptr when there is no retail receipt `id` (nothing is shown then).
    static TfrmARPaymentPOS *showPayment(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);

    QLineEdit *editBuyerNo;
    ui::DbLookupCombo *cboBuyer;
    QPushButton *btnBuyer;
    store::Table *tblBuyer;
    store::Table *tblARInvPOS;
};

// Registers the editor under "frmARPaymentPOS" and the ledger history's opener of "销售"/"收款"
// for rows naming a BuyerID (the customer receipts open the rows naming a CustomerID).
void registerRetailReceiptEditor(core::ModuleContext &context);

} // namespace retail
