/*
 * Connects the sales invoice editor to the program's registry: a window factory for a blank
 * invoice, and two document openers sharing one lambda. Both openers end in openInvoiceEditor,
 * which turns a failed showing into a user error.
 */
#include "sales/ARInvoiceWindows.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/ARInvoiceForm.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <memory>

namespace sales {

void openInvoiceEditor(const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    ui::Hourglass hourglass;
    if (!TfrmARInvoice::showInvoice(db, id, context))
        throw ui::UserError(QStringLiteral("销售单据未找到...\r可能已经被删除."));
}

void registerARInvoiceWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    // A window made by name is a new invoice, its number taken, not shown yet.
    context.registerWindow(QStringLiteral("frmARInvoice"), [ctx]() -> QWidget * {
        // Held by unique_ptr so that an exception from newInvoice destroys the half-prepared
        // editor; release then hands it to the caller.
        auto editor = std::make_unique<TfrmARInvoice>(ctx->company());
        editor->setContext(ctx);
        editor->newInvoice();
        return editor.release();
    });
    const auto open = [ctx](qint64 id) { openInvoiceEditor(ctx->company(), id, ctx); };
    context.registerDocumentOpener(QStringLiteral("销售"), QStringLiteral("单据"), open);
    context.registerDocumentOpener(QStringLiteral("销售"), QString(), open);
}

} // namespace sales
