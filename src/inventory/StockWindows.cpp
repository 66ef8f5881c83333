#include "inventory/StockWindows.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "inventory/InvHistoryForm.h"
#include "inventory/InvTotalsForm.h"

namespace inventory {

void registerStockWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    core::Registry &registry = context.registry();
    registry.registerWindow(QStringLiteral("frmInvTotals"),
        [ctx]() -> QWidget * { return new TfrmInvTotals(ctx->company()); });
    registry.registerWindow(QStringLiteral("frmInvHistory"),
        [ctx]() -> QWidget * { return new TfrmInvHistory(ctx->company()); });
}

void unregisterStockWindows()
{
    core::registry().unregisterWindow(u"frmInvTotals");
    core::registry().unregisterWindow(u"frmInvHistory");
}

} // namespace inventory
