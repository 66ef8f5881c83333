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

namespace {

    core::ModuleContext *&installed()
    {
        static core::ModuleContext *context = nullptr;
        return context;
    }

} // namespace

void registerModule(core::ModuleContext &context)
{
    installed() = &context;
    context.keep(core::Registration([] { installed() = nullptr; }));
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

core::ModuleContext &moduleContext()
{
    if (core::ModuleContext *context = installed())
        return *context;
    static core::ModuleContext sessionOnly;
    return sessionOnly;
}

} // namespace inventory
