#pragma once
#include "core/FilterDialogBase.h"

class QComboBox;

namespace payables {

// The cheque list's filter (付款单 筛选): currency, vendor and posted; the vendor and posted
// choices give the clauses "(VendorID = n)" and "(Posted = true)"/"(Posted <> true)", the
// currency a condition in the list's query (the vendors of that currency).
class TfrmAPChequesFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    TfrmAPChequesFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboCurrency;
    QComboBox *cboVendor;

    // The chosen keys, 0 when none.
    qint64 SelectedVendorID() const;
    qint64 SelectedCurrencyID() const;
    void SetVendorID(qint64 vendorId);
};

} // namespace payables
