/*
 * Connects the receipt and return windows to the registry: the lists by window name, single
 * documents by movement word, and the rights check. The two functions mirror each other, so a
 * registration added to the one needs its removal in the other. The callbacks hold a bare pointer
 * to the context and must be removed before it is destroyed.
 */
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
    core::Registry &registry = context.registry();
    registry.registerWindow(QStringLiteral("frmInvReceipts"),
        [ctx]() -> QWidget * { return new TfrmInvReceipts(ctx->company()); });
    registry.registerWindow(QStringLiteral("frmUnInvReceipts"),
        [ctx]() -> QWidget * { return new TfrmUnInvReceipts(ctx->company()); });
    // The stock history names a receipt or a return by its movement word alone; both keep the
    // document's key in the row's ReceiptID.
    registry.registerDocumentOpener(receiptWord(), QString(), [ctx](qint64 id) {
        ui::Hourglass hourglass;
        // A document can be gone by the time it is opened from the history; the null result is
        // turned into a message here, since otherwise nothing at all would appear.
        if (!TfrmInvReceipt::showReceipt(ctx->company(), id))
            throw ui::UserError(QStringLiteral("进货单未找到...\r可能已经被删除."));
    });
    registry.registerDocumentOpener(returnWord(), QString(), [ctx](qint64 id) {
        ui::Hourglass hourglass;
        if (!TfrmUnInvReceipt::showReceipt(ctx->company(), id))
            throw ui::UserError(QStringLiteral("进货退货单未找到...\r可能已经被删除."));
    });
    setReceiptRightsCheck([ctx](const QString &right, const QString &description) {
        return ctx->checkSecurity(right, description);
    });
}

void unregisterReceiptWindows()
{
    core::Registry &registry = core::registry();
    registry.unregisterWindow(u"frmInvReceipts");
    registry.unregisterWindow(u"frmUnInvReceipts");
    registry.unregisterDocumentOpener(receiptWord(), QString());
    registry.unregisterDocumentOpener(returnWord(), QString());
    // Setting an empty function drops the callback that still holds the context pointer.
    setReceiptRightsCheck({});
}

} // namespace inventory
