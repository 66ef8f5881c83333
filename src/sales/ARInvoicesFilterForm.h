#pragma once
#include "core/FilterDialogBase.h"

class QComboBox;

namespace sales {

struct InvoiceListWindows;

// The filter of the sales invoice list: a customer, a currency and whether posted. The customer
// and posted choices become "(CustomerID = 12) AND (Posted <> true)"; the currency adds no clause
// and keeps the invoices whose customer is in that currency, tested by the list's query. Each
// showing starts with customer and currency cleared (the posted choice stays). Made once and
// kept.
class TfrmARInvoicesFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    TfrmARInvoicesFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
    // The filter of another invoice family's list, on its party.
    TfrmARInvoicesFilter(const InvoiceListWindows &family, store::DatabasePtr db,
        core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboCustomer;
    QComboBox *cboCurrency;

    // The chosen keys; 0 when nothing is chosen.
    qint64 SelectedCustomerID() const;
    qint64 SelectedCurrencyID() const;
    // Chooses the customer `customerId` (none when the combo does not list it).
    void SetCustomerID(qint64 customerId);
};

} // namespace sales
