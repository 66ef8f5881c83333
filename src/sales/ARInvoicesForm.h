#pragma once
#include "core/DocumentListWindow.h"

#include <vector>

namespace core {
class ModuleContext;
}

namespace sales {

class TfrmARInvoicesFilter;
class TfrmARInvoicesFind;

// The sales invoice list "销售单据": every invoice of the company, newest first (or by number),
// with the commands to write, open, delete, filter, find, print and post them, the receipts
// applied to the current invoice, its customer, and the customer's telephone and e-mail. The
// editor, the posting, the invoice printing and the customer's window are other modules'
// windows, opened by their form names through the registry. Closing it closes the receipts
// window and offers the posting when printed invoices wait; it is then hidden and reused.
class TfrmARInvoices : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmARInvoices(store::DatabasePtr db, QWidget *parent = nullptr);

    store::Table *tblARInv;
    ui::DataSource *dsARInv;

    TfrmARInvoicesFilter *filterDialog();
    TfrmARInvoicesFind *findDialog();

    // The family's own commands.
    void mnuPrintInvoiceClick();
    void mnuPrintAllClick();
    void mnuPrintSetupClick();
    void mnuCustomerClick();
    void mnuPaymentsClick();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Offers the list under "frmARInvoices" (which enables the main menu's command) with its
// context.
void registerInvoiceListWindows(core::ModuleContext &context);

} // namespace sales
