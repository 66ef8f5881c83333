#pragma once
#include "core/FilterDialogBase.h"
#include "sales/ReceiptFamily.h"

class QComboBox;

namespace sales {

// The filter of the receipt list "收款结帐 筛选": a currency, a customer and whether posted. The
// customer and posted choices become "(CustomerID = 12) AND (Posted <> true)"; the currency adds
// no clause and keeps the receipts whose customer is in that currency, tested by the list's
// query. Each showing starts with both combos cleared (the posted choice stays). Made once.
class TfrmARPaymentsFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    TfrmARPaymentsFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
    // The filter of another receipt family's list (its party: "(BuyerID = 3)").
    TfrmARPaymentsFilter(const ReceiptFamily &receipts, store::DatabasePtr db,
        core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboCurrency;
    QComboBox *cboCustomer;

    // The chosen keys; 0 when nothing is chosen.
    qint64 SelectedCustomerID() const;
    qint64 SelectedCurrencyID() const;
    void SetCustomerID(qint64 customerId);
};

} // namespace sales
