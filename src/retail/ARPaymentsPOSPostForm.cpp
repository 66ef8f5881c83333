/*
 * Binds the shared receipt posting dialog to the retail receipt family and registers a factory
 * under the family's posting name, which takes the company database when the dialog is made.
 */
#include "retail/ARPaymentsPOSPostForm.h"

#include "core/ModuleContext.h"
#include "retail/RetailReceipts.h"
#include "sales/ReceiptFamily.h"

namespace retail {

TfrmARPaymentsPOSPost::TfrmARPaymentsPOSPost(store::DatabasePtr db, QWidget *parent)
    : sales::TfrmARPaymentsPost(retailReceiptFamily(), std::move(db), parent)
{ }

void registerRetailReceiptPosting(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(retailReceiptFamily().postName,
        [ctx]() -> QWidget * { return new TfrmARPaymentsPOSPost(ctx->company()); });
}

} // namespace retail
