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
    core::ModuleContext *ctx = &context;
    registerMasterWindows(context);
    context.registry().registerWindow(QStringLiteral("frmItemTypesTree"),
        [ctx] { return new TfrmItemTypesTree(ctx->company()); });
    context.registry().registerWindow(
        QStringLiteral("frmItems"), [ctx] { return new TfrmItems(ctx->company()); });
    registerItemSearch(context);
    registerCountWindows(context);
    registerReceiptWindows(context);
    registerStockWindows(context);
    context.registry().registerWindow(
        QStringLiteral("frmInvReports"), [ctx] { return new TfrmInvReports(ctx->company()); });
}

void unregisterModule()
{
    core::registry().unregisterWindow(u"frmInvReports");
    unregisterStockWindows();
    unregisterReceiptWindows();
    unregisterCountWindows();
    unregisterItemSearch();
    core::registry().unregisterWindow(u"frmItems");
    core::registry().unregisterWindow(u"frmItemTypesTree");
    unregisterMasterWindows();
    installed() = nullptr;
}

core::ModuleContext &moduleContext()
{
    if (core::ModuleContext *context = installed())
        return *context;
    static core::ModuleContext sessionOnly;
    return sessionOnly;
}

} // namespace inventory
