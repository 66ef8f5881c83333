/*
 * Supplies the retail invoice posting dialog with its texts, locks and work, and leaves the run
 * itself to core::PostingDialog. The family carries two callbacks: documents finds the invoices to
 * post, and posting is made for the given database with the current date.
 */
#include "retail/ARInvoicesPOSPostForm.h"

#include "core/ModuleContext.h"
#include "retail/ARInvoicesPOSPrintForm.h"
#include "retail/RetailPosting.h"
#include "ui/Hourglass.h"

#include <QDate>

namespace retail {

// A change of table or order here must be repeated in retailInvoiceListWindows, which writes out
// its own list for the delete.
std::vector<core::PostingLock> retailInvoicePostingLocks()
{
    return { core::voucherControlLock(),
        { QStringLiteral("ARInvPOS"),
            QStringLiteral("无法锁上单据数据库表... t该表正在被另一任务更新.") },
        { QStringLiteral("BBalance"),
            QStringLiteral("无法锁上客户结算数据库表... 改变正在被另一任务更新.") },
        { QStringLiteral("IBalance"),
            QStringLiteral("无法锁上商品结算表... 该表正在被另一任务更新.") } };
}

namespace {

    core::PostingFamily retailInvoicePostingFamily()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmARInvoicesPOSPost");
        f.caption = QStringLiteral("零售单据 登帐");
        f.countText = QStringLiteral("%1 张已打印零售单据登帐");
        f.editorFormName = QStringLiteral("frmARInvoicePOS");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '零售单据' 窗体");
        f.locks = retailInvoicePostingLocks();
        f.refusedHeading = QStringLiteral("下列零售单据没有登帐:");
        f.documents = &printedUnpostedRetailInvoiceIds;
        // The vouchers are dated the day the run starts.
        f.posting
            = [](store::Database &db) { return retailInvoicePosting(db, QDate::currentDate()); };
        return f;
    }

} // namespace

TfrmARInvoicesPOSPost::TfrmARInvoicesPOSPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(retailInvoicePostingFamily(), std::move(db), parent)
{ }

bool TfrmARInvoicesPOSPost::offer(const store::DatabasePtr &db)
{
    // The dialog is built under the hourglass and then handed to the base class. The qualified
    // name is needed because this class's own offer hides the base's.
    return core::PostingDialog::offer(ui::makeUnderHourglass<TfrmARInvoicesPOSPost>(db));
}

bool TfrmARInvoicesPOSPost::run(const store::DatabasePtr &db)
{
    return core::PostingDialog::run(ui::makeUnderHourglass<TfrmARInvoicesPOSPost>(db));
}

void registerRetailInvoicePosting(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARInvoicesPOSPost"),
        [ctx]() -> QWidget * { return new TfrmARInvoicesPOSPost(ctx->company()); });
    // Printing is registered here too, so one call sets up both dialogs.
    registerRetailInvoicePrinting(context);
}

} // namespace retail
