#include "inventory/CountWindows.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "inventory/InvAdjustmentForm.h"
#include "inventory/InvAdjustmentsForm.h"
#include "inventory/StockCountPosting.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

namespace inventory {

void openCountEditor(
    const store::DatabasePtr &db, qint64 adjustmentId, const core::ModuleContext *context)
{
    ui::Hourglass hourglass;
    if (!TfrmInvAdjustment::showCount(db, adjustmentId, context))
        throw ui::UserError(QStringLiteral("库存盘点未找到...\r可能已经被删除."));
}

void registerCountWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmInvAdjustments"), [ctx]() -> QWidget * {
        auto *list = new TfrmInvAdjustments(ctx->company());
        list->setContext(ctx);
        return list;
    });
    // The stock history has one word per movement: the type stays empty.
    context.registerDocumentOpener(stockCountType(), QString(),
        [ctx](qint64 id) { openCountEditor(ctx->company(), id, ctx); });
}

} // namespace inventory
