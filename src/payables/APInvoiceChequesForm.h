#pragma once
#include "core/AppliedPaymentsWindow.h"
#include "store/Database.h"

namespace store {
class Table;
}

namespace payables {

// The cheques applied to the invoice the payable invoice list shows (付款冲帐属于单据 <number>):
// each cheque's number, date, the amount it pays on this invoice and its whole amount. It follows
// the list's row; shown at the top right of the screen, the focus left with the list; freed
// when closed, and closed with the list.
class TfrmAPInvoiceCheques : public core::AppliedPaymentsWindow
{
    Q_OBJECT
public:
    // `invoices`: the list's invoice table, which outlives this window or closes it first.
    TfrmAPInvoiceCheques(store::DatabasePtr db, store::Table *invoices, QWidget *parent = nullptr);

    store::Table *tblAPInvChq;
    store::Table *tblAPCheq;

    // Finds the open window or makes one over `invoices`, and shows it.
    static TfrmAPInvoiceCheques *showFor(const store::DatabasePtr &db, store::Table *invoices);
};

} // namespace payables
