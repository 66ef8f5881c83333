/*
 * Connects the stock count list and the count editor to the core registry, under a form name and a
 * movement word.
 */
#include "inventory/CountWindows.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "inventory/InvAdjustmentForm.h"
#include "inventory/InvAdjustmentsForm.h"
#include "inventory/StockCountPosting.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

namespace inventory {

void openCountEditor(const store::DatabasePtr &db, qint64 adjustmentId)
{
    ui::Hourglass hourglass;
    // showCount answers nullptr when the count cannot be opened; its editor is already deleted
    // then.
    if (!TfrmInvAdjustment::showCount(db, adjustmentId))
        throw ui::UserError(QStringLiteral("库存盘点未找到...\r可能已经被删除."));
}

void registerCountWindows(core::ModuleContext &context)
{
    // The callbacks keep this pointer and ask for company() when they run, so the context must
    // outlive the registrations.
    core::ModuleContext *ctx = &context;
    core::Registry &registry = context.registry();
    registry.registerWindow(QStringLiteral("frmInvAdjustments"),
        [ctx]() -> QWidget * { return new TfrmInvAdjustments(ctx->company()); });
    // The stock history has one word per movement: the type stays empty.
    registry.registerDocumentOpener(
        stockCountType(), QString(), [ctx](qint64 id) { openCountEditor(ctx->company(), id); });
}

void unregisterCountWindows()
{
    core::Registry &registry = core::registry();
    // The keys must equal those used for registering, the empty type included.
    registry.unregisterWindow(u"frmInvAdjustments");
    registry.unregisterDocumentOpener(stockCountType(), QString());
}

} // namespace inventory
