/*
 * Registers the inventory's windows with the context, partly through group functions and partly as
 * factories that build a form with the company current when the window is asked for.
 */
#include "inventory/InventoryModule.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "inventory/CountWindows.h"
#include "inventory/InvReportsForm.h"
#include "inventory/InventoryMasters.h"
#include "inventory/ItemSearchForm.h"
#include "inventory/ItemTypesTreeForm.h"
#include "inventory/ItemsForm.h"
#include "inventory/ReceiptWindows.h"
#include "inventory/StockWindows.h"

namespace inventory {

void registerModule(core::ModuleContext &context)
{
    // The factories run after this function has returned, so they copy this pointer; the context
    // must outlive them.
    core::ModuleContext *ctx = &context;
    registerMasterWindows(context);
    context.registerWindow(QStringLiteral("frmItemTypesTree"),
        [ctx] { return new TfrmItemTypesTree(ctx->company()); });
    context.registerWindow(
        QStringLiteral("frmItems"), [ctx] { return new TfrmItems(ctx->company()); });
    registerItemSearch(context);
    registerCountWindows(context);
    registerReceiptWindows(context);
    registerStockWindows(context);
    context.registerWindow(
        QStringLiteral("frmInvReports"), [ctx] { return new TfrmInvReports(ctx->company()); });
}

} // namespace inventory
