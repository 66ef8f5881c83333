#include "inventory/ReceiptWindows.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "inventory/ReceiptForm.h"
#include "inventory/ReceiptsForm.h"
#include "inventory/StockMovement.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

namespace inventory {

void registerReceiptWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmInvReceipts"), [ctx]() -> QWidget * {
        auto *list = new TfrmInvReceipts(ctx->company());
        list->setContext(ctx);
        return list;
    });
    context.registerWindow(QStringLiteral("frmUnInvReceipts"), [ctx]() -> QWidget * {
        auto *list = new TfrmUnInvReceipts(ctx->company());
        list->setContext(ctx);
        return list;
    });
    // The stock history names a receipt or a return by its movement word alone; both keep the
    // document's key in the row's ReceiptID.
    context.registerDocumentOpener(receiptWord(), QString(), [ctx](qint64 id) {
        ui::Hourglass hourglass;
        if (!TfrmInvReceipt::showReceipt(ctx->company(), id, ctx))
            throw ui::UserError(QStringLiteral("进货单未找到...\r可能已经被删除."));
    });
    context.registerDocumentOpener(returnWord(), QString(), [ctx](qint64 id) {
        ui::Hourglass hourglass;
        if (!TfrmUnInvReceipt::showReceipt(ctx->company(), id, ctx))
            throw ui::UserError(QStringLiteral("进货退货单未找到...\r可能已经被删除."));
    });
}

} // namespace inventory
