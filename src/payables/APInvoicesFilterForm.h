#pragma once
#include "core/FilterDialogBase.h"

class QComboBox;

namespace payables {

// The filter of the payable invoice list (应付单据 筛选): a currency, a vendor and whether posted.
// The vendor and posted choices become "(VendorID = 12) AND (Posted <> true)"; the currency adds
// no clause and keeps the invoices whose vendor is in that currency, tested by the list's query.
// Each showing starts with vendor and currency cleared (the posted choice stays). Made once and
// kept.
class TfrmAPInvoicesFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    TfrmAPInvoicesFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboCurrency;
    QComboBox *cboVendor;

    // The chosen keys; 0 when nothing is chosen.
    qint64 SelectedCurrencyID() const;
    qint64 SelectedVendorID() const;
    // Chooses the vendor `vendorId` (none when the combo does not list it).
    void SetVendorID(qint64 vendorId);
};

} // namespace payables
