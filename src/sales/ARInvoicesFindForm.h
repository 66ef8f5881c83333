#pragma once
#include "core/PartyDocumentFind.h"

class QComboBox;

namespace sales {

struct InvoiceListWindows;

// The find dialog of the sales invoice list: a customer (typed by number in editCustomer or
// chosen by name in cboCustomer) and an invoice number, as core::PartyDocumentFind finds them.
// Made once and kept.
class TfrmARInvoicesFind : public core::PartyDocumentFind
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesFind(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
    // The find of another invoice family's list, on its party.
    TfrmARInvoicesFind(const InvoiceListWindows &family, store::DatabasePtr db,
        core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editCustomer;
    QLineEdit *editInvoice;
    QComboBox *cboCustomer;

    void editCustomerChange() { partyNumberChanged(); }
    void editCustomerExit() { partyNumberLeft(); }
    void cboCustomerClick() { partyChosen(); }
};

} // namespace sales
