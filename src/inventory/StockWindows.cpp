/*
 * Registers two window factories by name; each reads the context's company when it runs, not at
 * registration.
 */
#include "inventory/StockWindows.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "inventory/InvHistoryForm.h"
#include "inventory/InvTotalsForm.h"

namespace inventory {

void registerStockWindows(core::ModuleContext &context)
{
    // The lambdas outlive this call, so they hold a pointer that needs the context alive.
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmInvTotals"),
        [ctx]() -> QWidget * { return new TfrmInvTotals(ctx->company()); });
    context.registerWindow(QStringLiteral("frmInvHistory"),
        [ctx]() -> QWidget * { return new TfrmInvHistory(ctx->company()); });
}

} // namespace inventory
