/*
 * Fills a PostingFamily with the count posting's texts, its locks and two functions,
 * unpostedStockCountIds to find the counts and stockCountPosting to post them, and leaves the run
 * to the posting frame. offer and run differ only in the base method they call.
 */
#include "inventory/InvAdjustmentsPostForm.h"

#include "inventory/StockCountPosting.h"
#include "ui/Hourglass.h"

namespace inventory {

std::vector<core::PostingLock> countPostingLocks()
{
    return { { QStringLiteral("IAdjust"),
                 QStringLiteral("无法锁定库存盘点表... 该表正在被另一任务更新.") },
        { QStringLiteral("IBalance"),
            QStringLiteral("无法锁定商品结算表... 该表正在被另一任务更新.") } };
}

namespace {

    core::PostingFamily countPostingFamily()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmInvAdjustmentsPost");
        f.caption = QStringLiteral("库存盘点登帐");
        f.countText = QStringLiteral("%1 个库存盘点过帐");
        f.editorFormName = QStringLiteral("frmInvAdjustment");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '库存盘点' 窗体");
        f.locks = countPostingLocks();
        f.refusedHeading = QStringLiteral("下列库存盘点没有登帐:");
        f.documents = &unpostedStockCountIds;
        f.posting = &stockCountPosting;
        return f;
    }

} // namespace

TfrmInvAdjustmentsPost::TfrmInvAdjustmentsPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(countPostingFamily(), std::move(db), parent)
{ }

// The dialog is made under the hourglass and handed to the base offer, which must be named in full
// because this method hides it.
bool TfrmInvAdjustmentsPost::offer(const store::DatabasePtr &db)
{
    return core::PostingDialog::offer(ui::makeUnderHourglass<TfrmInvAdjustmentsPost>(db));
}

bool TfrmInvAdjustmentsPost::run(const store::DatabasePtr &db)
{
    return core::PostingDialog::run(ui::makeUnderHourglass<TfrmInvAdjustmentsPost>(db));
}

} // namespace inventory
