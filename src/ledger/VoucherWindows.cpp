#include "ledger/VoucherWindows.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "ledger/JVForm.h"
#include "ledger/JVPosting.h"
#include "ledger/JVsForm.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

namespace ledger {

void openVoucherEditor(
    const store::DatabasePtr &db, qint64 jvId, const core::ModuleContext *context)
{
    ui::Hourglass hourglass;
    if (!TfrmJV::showVoucher(db, jvId, context))
        throw ui::UserError(QStringLiteral("凭证未找到...\r可能已经被删除."));
}

void registerVoucherWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmJVs"), [ctx]() -> QWidget * {
        auto *list = new TfrmJVs(ctx->company());
        list->setContext(ctx);
        return list;
    });
    const auto open = [ctx](qint64 id) { openVoucherEditor(ctx->company(), id, ctx); };
    context.registerDocumentOpener(manualSource(), manualType(), open);
    context.registerDocumentOpener(manualSource(), reversalType(), open);
}

} // namespace ledger
