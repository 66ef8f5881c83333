/*
 * Sets up the retail invoice list by handing the shared sales list its names, captions, tables and
 * dialog factories. retailInvoiceListWindows builds that one description, and the list, its filter
 * and find dialogs and its printed report each pass it to their sales base class.
 * registerRetailInvoiceWindows then ties window names to factories in the module context. The
 * strings are the links between the parts: editorName, postName and printName have to equal the
 * names under which those windows are registered.
 */
#include "retail/ARInvoicesPOSForm.h"

#include "core/ModuleContext.h"
#include "retail/ARInvoicePOSForm.h"
#include "store/Table.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <memory>

namespace retail {

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// lock list repeats the tables and order of retailInvoicePostingLocks, so the two have to be
// changed together: locking the same tables in one order keeps two tasks from each waiting for the
// other.
const sales::InvoiceListWindows &retailInvoiceListWindows()
{
    static const sales::InvoiceListWindows windows = [] {
        sales::InvoiceListWindows w;
        w.formName = QStringLiteral("frmARInvoicesPOS");
        w.caption = QStringLiteral("零售单据");
        w.table = QStringLiteral("ARInvPOS");
        w.keyField = QStringLiteral("ARInvoicePOSID");
        w.lineTable = QStringLiteral("ARInvDetPOS");
        w.partyTable = QStringLiteral("Buyer");
        w.partyKey = QStringLiteral("BuyerID");
        w.partyNo = QStringLiteral("BuyerNo");
        w.partyName = QStringLiteral("BuyerName");
        w.partyNoCaption = QStringLiteral("顾客编号");
        w.partyNameCaption = QStringLiteral("顾客名称");
        w.periodCaption = QStringLiteral("会计期间");
        w.printedShown = QStringLiteral("Yes;No");
        w.deleteMark = QStringLiteral("？");
        w.editorName = QStringLiteral("frmARInvoicePOS");
        // The source and the empty type together are the key under which
        // registerRetailInvoiceWindows registers the opener, so both places must use the same
        // pair.
        w.openerSource = QStringLiteral("零售");
        w.openerType = QString();
        // The help entry is there and does nothing.
        w.helpMenuText = QStringLiteral("零售单据 帮助(&H)");
        w.partyCommandText = QStringLiteral("顾客(&B)");
        w.partyPopupText = QStringLiteral("顾客");
        w.partyRight = QStringLiteral("Buyers");
        w.partyDescription = QStringLiteral("顾客");
        w.partyEditorOpener = QStringLiteral("Buyer");
        w.filterName = QStringLiteral("frmARInvoicesPOSFilter");
        w.filterCaption = QStringLiteral("零售单据 筛选");
        w.partyLabel = QStringLiteral("顾客:");
        w.findName = QStringLiteral("frmARInvoicesPOSFind");
        w.findCaption = QStringLiteral("零售单据 查询");
        w.partyNumberWord = QStringLiteral("顾客编号");
        w.paymentsName = QStringLiteral("frmARInvoicePaymentsPOS");
        w.paymentsCaption = QStringLiteral("零售收款单");
        w.paymentTable = QStringLiteral("ARPmtPOS");
        w.appliedTable = QStringLiteral("ARInvPmtPOS");
        w.postName = QStringLiteral("frmARInvoicesPOSPost");
        w.printName = QStringLiteral("frmARInvoicesPOSPrint");
        // "单据打印设置(&I)..." stays hidden and does nothing.
        w.setupName = QString();
        // The delete takes the tables the retail posting locks, in its order.
        w.postingLocks = { core::voucherControlLock(),
            { QStringLiteral("ARInvPOS"),
                QStringLiteral("无法锁上单据数据库表... t该表正在被另一任务更新.") },
            { QStringLiteral("BBalance"),
                QStringLiteral("无法锁上顾客结算数据库表... 改变正在被另一任务更新.") },
            { QStringLiteral("IBalance"),
                QStringLiteral("无法锁上商品结算表... 该表正在被另一任务更新.") } };
        // The shared list gets its dialogs and its report through these three factories, which is
        // how it can produce the retail classes without knowing them.
        w.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARInvoicesPOSFilter(list.database(), &list);
        };
        w.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARInvoicesPOSFind(list.database(), &list);
        };
        w.makeReport = [](const store::DatabasePtr &db,
                           const sales::InvoiceListView &view) -> std::unique_ptr<report::Report> {
            return std::make_unique<TrptARInvoicesPOS>(db, view);
        };
        return w;
    }();
    return windows;
}

// tblARInvPOS is a second name for the table of the base class, not another table, so a move or
// filter through either pointer acts on the same object.
TfrmARInvoicesPOS::TfrmARInvoicesPOS(store::DatabasePtr db, QWidget *parent)
    : sales::TfrmARInvoices(retailInvoiceListWindows(), std::move(db), parent)
    , tblARInvPOS(tblARInv)
{ }

TfrmARInvoicesPOSFilter::TfrmARInvoicesPOSFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : sales::TfrmARInvoicesFilter(retailInvoiceListWindows(), std::move(db), list, parent)
{ }

TfrmARInvoicesPOSFind::TfrmARInvoicesPOSFind(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : sales::TfrmARInvoicesFind(retailInvoiceListWindows(), std::move(db), list, parent)
{ }

TrptARInvoicesPOS::TrptARInvoicesPOS(
    const store::DatabasePtr &db, const sales::InvoiceListView &view, QDate today)
    : sales::TrptARInvoices(retailInvoiceListWindows(), db, view, today)
{ }

void registerRetailInvoiceWindows(core::ModuleContext &context)
{
    // The lambdas run when a window is asked for, so they keep a pointer to the context and call
    // company() at that moment. The context must therefore outlive the registrations.
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARInvoicePOS"), [ctx]() -> QWidget * {
        // The unique_ptr deletes the editor if setContext or newInvoice throws; release hands it
        // to the caller only once the new invoice is ready.
        auto editor = std::make_unique<TfrmARInvoicePOS>(ctx->company());
        editor->setContext(ctx);
        editor->newInvoice();
        return editor.release();
    });
    // The list's Edit and the stock history's source command: the editor on the invoice, its
    // taxes computed before it shows.
    context.registerDocumentOpener(QStringLiteral("零售"), QString(), [ctx](qint64 id) {
        ui::Hourglass hourglass;
        if (!TfrmARInvoicePOS::showInvoice(ctx->company(), id, ctx))
            throw ui::UserError(QStringLiteral("零售单据未找到...\r可能已经被删除."));
    });
    context.registerWindow(QStringLiteral("frmARInvoicesPOS"), [ctx]() -> QWidget * {
        auto *list = new TfrmARInvoicesPOS(ctx->company());
        list->setContext(ctx);
        return list;
    });
}

} // namespace retail
