/*
 * Registers factories for the type tree, editor and list of buyers, plus an opener that shows a
 * stored buyer by key, and offers the buyer list as a picker. The lambdas hold a pointer to the
 * context, which must therefore outlive them.
 */
#include "retail/BuyerWindows.h"

#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "retail/Buyer.h"
#include "retail/BuyerEditor.h"
#include "retail/BuyerTypesTreeForm.h"
#include "retail/BuyersForm.h"
#include "sales/PartyWindows.h"
#include "ui/Errors.h"

#include <memory>

namespace retail {

void registerBuyerWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmBuyerTypesTree"),
        [ctx] { return new TfrmBuyerTypesTree(ctx->company()); });
    context.registerWindow(QStringLiteral("frmBuyer"), [ctx]() -> QWidget * {
        auto editor = std::make_unique<TfrmBuyer>(*ctx, ctx->company());
        // NewRecord has already told the user why no number could be had, so Abort is thrown here
        // rather than a UserError with a text; the unique_ptr frees the editor.
        if (!editor->NewRecord())
            throw ui::Abort();
        return editor.release();
    });
    context.registerDocumentOpener(QStringLiteral("Buyer"), QString(), [ctx](qint64 id) {
        if (!showBuyer(*ctx, id))
            throw ui::UserError(buyerWindows().notFoundText);
    });
    context.registerWindow(QStringLiteral("frmBuyers"), [ctx] {
        auto *list = new TfrmBuyers(ctx->company());
        list->setContext(ctx);
        return list;
    });
}

QWidget *openBuyersAt(const core::ModuleContext &context, std::optional<qint64> buyerId)
{
    // These names must match the registered list and the name of its dataset.
    core::ListAtRecord list;
    list.right = QStringLiteral("Buyers");
    list.description = QStringLiteral("顾客");
    list.formName = QStringLiteral("frmBuyers");
    list.dataset = QStringLiteral("tblBuyer");
    list.keyField = QStringLiteral("BuyerID");
    list.filterDialog = QStringLiteral("frmBuyersFilter");
    return core::OpenAndLocate(context, list, buyerId);
}

} // namespace retail
