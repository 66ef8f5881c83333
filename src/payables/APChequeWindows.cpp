/*
 * Registers the cheque windows under their names, plus an opener that shows a stored cheque by its
 * id. The factories run later, when a window is asked for, and hand a new widget to the caller.
 */
#include "payables/APChequeWindows.h"

#include "core/ModuleContext.h"
#include "payables/APChequeForm.h"
#include "payables/APChequesForm.h"
#include "payables/APChequesPostForm.h"
#include "payables/APChequesPrintForm.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <memory>

namespace payables {

void registerAPChequeWindows(core::ModuleContext &context)
{
    // The lambdas keep this pointer, so the context must outlive its registrations.
    core::ModuleContext *ctx = &context;
    // A window made by name is a new cheque, its identifier taken, not shown yet.
    context.registerWindow(QStringLiteral("frmAPCheque"), [ctx]() -> QWidget * {
        // Held by a smart pointer until newDocument has succeeded, so an exception on the way
        // frees the editor.
        auto editor = std::make_unique<TfrmAPCheque>(ctx->company());
        editor->setContext(ctx);
        editor->newDocument();
        return editor.release();
    });
    context.registerDocumentOpener(
        QStringLiteral("应付"), QStringLiteral("付款"), [ctx](qint64 id) {
            ui::Hourglass hourglass;
            // A false answer from showCheque is turned into a message for the user.
            if (!TfrmAPCheque::showCheque(ctx->company(), id, ctx))
                throw ui::UserError(QStringLiteral("付款单未找到...\r可能已经被删除."));
        });
    context.registerWindow(QStringLiteral("frmAPChequesPost"),
        [ctx]() -> QWidget * { return new TfrmAPChequesPost(ctx->company()); });
    context.registerWindow(QStringLiteral("frmAPChequesPrint"),
        [ctx]() -> QWidget * { return new TfrmAPChequesPrint(ctx->company()); });
    context.registerWindow(QStringLiteral("frmAPCheques"), [ctx]() -> QWidget * {
        auto *list = new TfrmAPCheques(ctx->company());
        list->setContext(ctx);
        return list;
    });
}

} // namespace payables
