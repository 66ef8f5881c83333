/*
 * Ties window names and posting words to factories that build payables windows on the context's
 * current company when they are called, not at registration. The callbacks keep a pointer to the
 * context, so it must outlive them.
 */
#include "payables/APInvoiceWindows.h"

#include "core/ModuleContext.h"
#include "payables/APInvoiceForm.h"
#include "payables/APInvoicesForm.h"
#include "payables/APInvoicesPostForm.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <memory>

namespace payables {

void registerAPInvoiceWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    // A window made by name is a new invoice, its identifier taken, not shown yet.
    context.registerWindow(QStringLiteral("frmAPInvoice"), [ctx]() -> QWidget * {
        // Owns the editor while its context and new document are set up, so an exception there
        // frees it; release then hands it to the caller.
        auto editor = std::make_unique<TfrmAPInvoice>(ctx->company());
        editor->setContext(ctx);
        editor->newDocument();
        return editor.release();
    });
    context.registerDocumentOpener(
        QStringLiteral("应付"), QStringLiteral("票据"), [ctx](qint64 id) {
            ui::Hourglass hourglass;
            // A false result becomes a message for the user, since a posting can still point at an
            // invoice deleted since.
            if (!TfrmAPInvoice::showInvoice(ctx->company(), id, ctx))
                throw ui::UserError(QStringLiteral("应付单据未找到...\r可能已经被删除."));
        });
    context.registerWindow(QStringLiteral("frmAPInvoicesPost"),
        [ctx]() -> QWidget * { return new TfrmAPInvoicesPost(ctx->company()); });
    context.registerWindow(QStringLiteral("frmAPInvoices"), [ctx]() -> QWidget * {
        auto *list = new TfrmAPInvoices(ctx->company());
        list->setContext(ctx);
        return list;
    });
}

} // namespace payables
