#pragma once
#include "core/DocumentListWindow.h"
#include "sales/ReceiptFamily.h"

namespace core {
class ModuleContext;
}

namespace sales {

class TfrmARPaymentsFilter;
class TfrmARPaymentsFind;

// The receipt list "收款单": every customer receipt, newest first (or by number), with the
// commands to write, open, delete, find, filter and post them, the "调整" mark (the outstanding
// view "未付" shows the receipts not marked), the receipt's customer, and the customer's telephone
// and e-mail. Delete takes the posting's locks and removes the receipt with its allocations in
// one transaction; a posted receipt is refused. Closing it offers the posting when receipts wait;
// it is then hidden and reused.
class TfrmARPayments : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmARPayments(store::DatabasePtr db, QWidget *parent = nullptr);
    // The list of another receipt family.
    TfrmARPayments(const ReceiptFamily &receipts, store::DatabasePtr db, QWidget *parent = nullptr);

    const ReceiptFamily &receiptFamily() const { return receipts_; }

    store::Table *tblARPmt;
    ui::DataSource *dsARPmt;

    TfrmARPaymentsFilter *filterDialog();
    TfrmARPaymentsFind *findDialog();

    // Switches the current receipt's Reconciled (an empty mark counts as not set) and stores it.
    void mnuReconciledClick();
    void mnuCustomerClick();
    void popDialClick();
    void popEMailClick();

private:
    const ReceiptFamily &receipts_;
};

// Offers the list under "frmARPayments" (which enables the main menu's "ARPayments" command),
// the posting dialog, the editor and the receipt opener of the ledger history.
void registerReceiptWindows(core::ModuleContext &context);

} // namespace sales
