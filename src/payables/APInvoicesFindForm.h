#pragma once
#include "core/PartyDocumentFind.h"

namespace payables {

// The find dialog of the payable invoice list (应付单据 查询): a vendor (typed by number in
// editVendor or chosen by name in cboVendor) and an invoice number (editInvoice). Made once and
// kept.
class TfrmAPInvoicesFind : public core::PartyDocumentFind
{
    Q_OBJECT
public:
    TfrmAPInvoicesFind(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editVendor;
    QLineEdit *editInvoice;
    QComboBox *cboVendor;
};

} // namespace payables
