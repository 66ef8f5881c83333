/*
 * Registers factories for the vendor type tree, the vendor editor and the vendor list, plus an
 * opener that shows a stored vendor by key. A window is constructed when its factory runs, on the
 * company database the context gives at that moment.
 */
#include "payables/VendorWindows.h"

#include "core/ModuleContext.h"
#include "payables/VendorForm.h"
#include "payables/VendorTypesTreeForm.h"
#include "payables/VendorsForm.h"
#include "ui/Errors.h"

#include <memory>

namespace payables {

void registerVendorWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmVendorTypesTree"),
        [ctx] { return new TfrmVendorTypesTree(ctx->company()); });
    // A window made under the editor's name starts a new vendor; a stored one opens by key.
    context.registerWindow(QStringLiteral("frmVendor"), [ctx]() -> QWidget * {
        auto editor = std::make_unique<TfrmVendor>(*ctx, ctx->company());
        // If no new record is started, Abort leaves the factory and the unique_ptr frees the
        // editor; otherwise release hands it to the caller.
        if (!editor->NewRecord())
            throw ui::Abort();
        return editor.release();
    });
    context.registerDocumentOpener(QStringLiteral("Vendor"), QString(), [ctx](qint64 id) {
        if (!showVendor(*ctx, id))
            throw ui::UserError(QStringLiteral("供应商未找到...\r可能已经被删除."));
    });
    context.registerWindow(QStringLiteral("frmVendors"), [ctx] {
        auto *list = new TfrmVendors(ctx->company());
        list->setContext(ctx);
        return list;
    });
}

} // namespace payables
