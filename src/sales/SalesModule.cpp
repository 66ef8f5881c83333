#include "sales/SalesModule.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/ARInvoiceSetupForm.h"
#include "sales/ARInvoiceWindows.h"
#include "sales/ARInvoicesForm.h"
#include "sales/ARInvoicesPAYForm.h"
#include "sales/ARInvoicesPostForm.h"
#include "sales/ARInvoicesPrintForm.h"
#include "sales/ARPaymentsForm.h"
#include "sales/ARReportsForm.h"
#include "sales/CusTypesTreeForm.h"
#include "sales/CustomerEditor.h"
#include "sales/CustomersForm.h"
#include "sales/SalesReportsForm.h"
#include "sales/SalesmenForm.h"
#include "ui/Errors.h"

#include <memory>

namespace sales {

void registerModule(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmCusTypesTree"), [ctx] { return new TfrmCusTypesTree(ctx->company()); });
    // The invoice printing dialog in batch mode; the list sets single mode through
    // core::printDocuments.
    context.registerWindow(QStringLiteral("frmARInvoicesPrint"),
        [ctx] { return new TfrmARInvoicesPrint(ctx->company()); });
    context.registerWindow(QStringLiteral("frmARInvoiceSetup"), [ctx] {
        const store::DatabasePtr db = ctx->company();
        // A company on a server has no directory to keep the logo in.
        return new TfrmARInvoiceSetup(db, db->isServer() ? QString() : db->directory());
    });
    registerARInvoiceWindows(context);
    registerInvoicePosting(context);
    registerInvoiceListWindows(context);
    registerReceiptWindows(context);
    registerCashSaleWindows(context);
    // A window made under the editor's name starts a new customer; a stored one opens by key.
    context.registerWindow(QStringLiteral("frmCustomer"), [ctx]() -> QWidget * {
        auto editor = std::make_unique<TfrmCustomer>(*ctx, ctx->company());
        if (!editor->NewRecord())
            throw ui::Abort();
        return editor.release();
    });
    context.registerDocumentOpener(QStringLiteral("Customer"), QString(), [ctx](qint64 id) {
        if (!showCustomer(*ctx, id))
            throw ui::UserError(QStringLiteral("客户未找到...\r可能已经被删除."));
    });
    context.registerWindow(QStringLiteral("frmCustomers"), [ctx] {
        auto *list = new TfrmCustomers(ctx->company());
        list->setContext(ctx);
        return list;
    });
    registerSalesAnalysisWindows(context);
    registerARReportsWindows(context);
    context.registerWindow(QStringLiteral("frmSalesmen"), [ctx] {
        auto *list = new TfrmSalesmen(ctx->company());
        list->setContext(ctx);
        return list;
    });
}

} // namespace sales
