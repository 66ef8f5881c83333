#include "sales/ARPaymentsPostForm.h"

#include "core/ModuleContext.h"
#include "sales/ReceiptPosting.h"
#include "ui/Hourglass.h"

#include <QLabel>

namespace sales {

std::vector<core::PostingLock> receiptPostingLocks()
{
    return { { QStringLiteral("JVCtl"), QStringLiteral("无法独占打开凭证控制表.") },
        { QStringLiteral("ARPmt"), QStringLiteral("无法锁定收款单表... 该表正在被另一任务更新.") },
        { QStringLiteral("CBalance"),
            QStringLiteral("无法锁定客户结算表... 该表正在被另一任务更新.") },
        { QStringLiteral("ARInv"),
            QStringLiteral("无法锁定销售单据表... 该表正在被另一任务更新.") } };
}

namespace {

    core::PostingFamily receiptPostingFamily()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmARPaymentsPost");
        f.caption = QStringLiteral("销售收款单 登帐");
        f.countText = QStringLiteral("%1 张销售收款单登帐");
        f.editorFormName = QStringLiteral("frmARPayment");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '销售收款单' 窗体");
        f.locks = receiptPostingLocks();
        f.refusedHeading = QStringLiteral("下列销售收款单没有登帐:");
        f.documents = [](store::Database &db) { return unpostedReceiptIds(db); };
        f.posting = [](store::Database &db) { return receiptPosting(db); };
        return f;
    }

} // namespace

TfrmARPaymentsPost::TfrmARPaymentsPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(receiptPostingFamily(), std::move(db), parent)
{ }

bool TfrmARPaymentsPost::offer(const store::DatabasePtr &db)
{
    return core::PostingDialog::offer(ui::makeUnderHourglass<TfrmARPaymentsPost>(db));
}

bool TfrmARPaymentsPost::run(const store::DatabasePtr &db)
{
    return core::PostingDialog::run(ui::makeUnderHourglass<TfrmARPaymentsPost>(db));
}

void registerReceiptPosting(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARPaymentsPost"),
        [ctx]() -> QWidget * { return new TfrmARPaymentsPost(ctx->company()); });
}

} // namespace sales
