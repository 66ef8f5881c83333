/*
 * Puts the shared receipt editor to work on the retail tables by handing its base class the retail
 * receipt family. The two show functions and the registered window each set the context before
 * they load or start a document, and the opener for stored receipts goes through showPayment.
 */
#include "retail/ARPaymentPOSForm.h"

#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "retail/RetailReceipts.h"
#include "sales/ReceiptFamily.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <memory>

namespace retail {

// The base constructor has finished when these pointers are copied, so each buyer name refers to
// the same object as its customer counterpart.
TfrmARPaymentPOS::TfrmARPaymentPOS(store::DatabasePtr db, QWidget *parent)
    : sales::TfrmARPayment(retailReceiptFamily(), std::move(db), parent)
    , editBuyerNo(editCustomerNo)
    , cboBuyer(cboCustomer)
    , btnBuyer(btnCustomer)
    , tblBuyer(tblCustomer)
    , tblARInvPOS(tblARInv)
{ }

TfrmARPaymentPOS *TfrmARPaymentPOS::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    ui::Hourglass hourglass;
    return core::showPrepared(new TfrmARPaymentPOS(db), [context](TfrmARPaymentPOS &f) {
        f.setContext(context);
        f.newDocument();
    });
}

TfrmARPaymentPOS *TfrmARPaymentPOS::showPayment(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    return core::showPrepared(new TfrmARPaymentPOS(db), [&](TfrmARPaymentPOS &f) {
        f.setContext(context);
        return f.openDocument(id);
    });
}

void registerRetailReceiptEditor(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    const sales::ReceiptFamily &family = retailReceiptFamily();
    context.registerWindow(family.editorName, [ctx]() -> QWidget * {
        // The smart pointer frees the editor if newDocument throws; release then hands it to the
        // caller.
        auto editor = std::make_unique<TfrmARPaymentPOS>(ctx->company());
        editor->setContext(ctx);
        editor->newDocument();
        return editor.release();
    });
    context.registerDocumentOpener(
        family.tables.source, family.tables.transType, family.tables.partyField, [ctx](qint64 id) {
            ui::Hourglass hourglass;
            if (!TfrmARPaymentPOS::showPayment(ctx->company(), id, ctx))
                throw ui::UserError(retailReceiptFamily().notFoundText);
        });
}

} // namespace retail
