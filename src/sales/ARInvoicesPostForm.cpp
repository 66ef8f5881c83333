/*
 * Builds the dialog that posts printed sales invoices, again by filling in a description for the
 * shared posting dialog. The description gives the texts, the locks and two callbacks that take
 * the database as an argument, so they hold no state of their own. The base class runs the
 * posting; the code here supplies what is particular to invoices and makes the dialog under an
 * hourglass.
 */
#include "sales/ARInvoicesPostForm.h"

#include "core/ModuleContext.h"
#include "sales/ARInvoicePosting.h"
#include "ui/Hourglass.h"

#include <QDate>

namespace sales {

std::vector<core::PostingLock> invoicePostingLocks()
{
    // Unlike a cash sale, an invoice also locks CBalance. It stands before IBalance so that the
    // tables shared with the cash-sale posting keep the same relative order.
    return { core::voucherControlLock(),
        { QStringLiteral("ARInv"),
            QStringLiteral("无法锁上单据数据库表... t该表正在被另一任务更新.") },
        { QStringLiteral("CBalance"),
            QStringLiteral("无法锁上客户结算数据库表... 改变正在被另一任务更新.") },
        { QStringLiteral("IBalance"),
            QStringLiteral("无法锁上商品结算表... 该表正在被另一任务更新.") } };
}

namespace {

    core::PostingFamily invoicePostingFamily()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmARInvoicesPost");
        f.caption = QStringLiteral("销售单据 登帐");
        f.countText = QStringLiteral("%1 张已打印销售单据登帐");
        f.editorFormName = QStringLiteral("frmARInvoice");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '销售单据' 窗体");
        f.locks = invoicePostingLocks();
        f.refusedHeading = QStringLiteral("下列销售单据没有登帐:");
        f.documents = [](store::Database &db) { return printedUnpostedInvoiceIds(db); };
        // The vouchers are dated the day the run starts.
        f.posting = [](store::Database &db) { return invoicePosting(db, QDate::currentDate()); };
        return f;
    }

} // namespace

TfrmARInvoicesPost::TfrmARInvoicesPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(invoicePostingFamily(), std::move(db), parent)
{ }

bool TfrmARInvoicesPost::offer(const store::DatabasePtr &db)
{
    return core::PostingDialog::offer(ui::makeUnderHourglass<TfrmARInvoicesPost>(db));
}

bool TfrmARInvoicesPost::run(const store::DatabasePtr &db)
{
    return core::PostingDialog::run(ui::makeUnderHourglass<TfrmARInvoicesPost>(db));
}

void registerInvoicePosting(core::ModuleContext &context)
{
    // The captured pointer is used when a window is made, so `context` must still exist then.
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARInvoicesPost"),
        [ctx]() -> QWidget * { return new TfrmARInvoicesPost(ctx->company()); });
    // The invoice editor registers itself as the opener of the ledger's and the stock history's
    // words.
}

} // namespace sales
