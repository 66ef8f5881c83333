/*
 * Binds the shared customer editor to the buyer descriptor and offers two ways to open it. Both
 * pass showPrepared a step that reports success as its result, which decides whether the editor is
 * shown or null comes back.
 */
#include "retail/BuyerEditor.h"

#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "retail/Buyer.h"

namespace retail {

TfrmBuyer::TfrmBuyer(core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent)
    : sales::TfrmCustomer(buyerWindows(), context, db, parent)
{ }

TfrmBuyer *showNewBuyer(core::ModuleContext &context)
{
    return core::showPrepared(new TfrmBuyer(context, context.company()),
        [](TfrmBuyer &editor) { return editor.NewRecord(); });
}

TfrmBuyer *showBuyer(core::ModuleContext &context, qint64 buyerId)
{
    return core::showPrepared(new TfrmBuyer(context, context.company()),
        [&](TfrmBuyer &editor) { return editor.EditRecord(buyerId); });
}

} // namespace retail
