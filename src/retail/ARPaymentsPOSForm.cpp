/*
 * Specialises the shared receipt list, its filter, find dialog and printed report for retail by
 * passing each base class the retail receipt family. Buyer members repeat the customer pointers of
 * the base, so both names reach one object. A single registration call also brings in the editor
 * and the posting dialog.
 */
#include "retail/ARPaymentsPOSForm.h"

#include "core/ModuleContext.h"
#include "retail/ARPaymentPOSForm.h"
#include "retail/ARPaymentsPOSPostForm.h"
#include "retail/RetailReceipts.h"

namespace retail {

TfrmARPaymentsPOS::TfrmARPaymentsPOS(store::DatabasePtr db, QWidget *parent)
    : sales::TfrmARPayments(retailReceiptFamily(), std::move(db), parent)
    , tblARPmtPOS(tblARPmt)
    , dsARPmtPOS(dsARPmt)
{ }

TfrmARPaymentsPOSFilter::TfrmARPaymentsPOSFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : sales::TfrmARPaymentsFilter(retailReceiptFamily(), std::move(db), list, parent)
    , cboBuyer(cboCustomer)
{ }

TfrmARPaymentsPOSFind::TfrmARPaymentsPOSFind(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : sales::TfrmARPaymentsFind(retailReceiptFamily(), std::move(db), list, parent)
    , editBuyer(editCustomer)
    , cboBuyer(cboCustomer)
{ }

TrptARPaymentsPOS::TrptARPaymentsPOS(
    const store::DatabasePtr &db, const sales::InvoiceListView &view)
    : sales::TrptARPayments(retailReceiptFamily(), db, view)
    , tblARPmtPOS(tblARPmt)
{ }

void registerRetailReceiptWindows(core::ModuleContext &context)
{
    // The factory keeps this pointer and reads the company only when a window is made, so the
    // context must outlive its registrations.
    core::ModuleContext *ctx = &context;
    context.registerWindow(retailReceiptFamily().listName, [ctx]() -> QWidget * {
        auto *list = new TfrmARPaymentsPOS(ctx->company());
        list->setContext(ctx);
        return list;
    });
    registerRetailReceiptEditor(context);
    registerRetailReceiptPosting(context);
}

} // namespace retail
