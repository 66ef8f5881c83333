#include "inventory/InvAdjustmentsPostForm.h"

#include "ui/Hourglass.h"

namespace inventory {

namespace {

    core::PostingFamily countPosting()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmInvAdjustmentsPost");
        f.caption = QStringLiteral("库存盘点登帐");
        f.countText = QStringLiteral("%1 个库存盘点过帐");
        f.editorFormName = QStringLiteral("frmInvAdjustment");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '库存盘点' 窗体");
        f.locks = { { QStringLiteral("IAdjust"),
                        QStringLiteral("无法锁定库存盘点表... 该表正在被另一任务更新.") },
            { QStringLiteral("IBalance"),
                QStringLiteral("无法锁定商品结算表... 该表正在被另一任务更新.") } };
        f.refusedHeading = QStringLiteral("下列库存盘点没有登帐:");
        return f;
    }

} // namespace

TfrmInvAdjustmentsPost::TfrmInvAdjustmentsPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(countPosting(), std::move(db), parent)
{
    setDocuments(unpostedStockCountIds(*database()));
}

core::PostingOutcome TfrmInvAdjustmentsPost::runPosting(const Progress &progress)
{
    result_ = postStockCounts(*database(), documents(), progress);
    core::PostingOutcome outcome;
    outcome.posted = result_.posted;
    for (const RefusedCount &c : result_.refused)
        outcome.refused.append(c.text());
    if (result_.error)
        outcome.error = result_.error->text();
    return outcome;
}

bool TfrmInvAdjustmentsPost::offer(const store::DatabasePtr &db)
{
    const auto dialog = ui::makeUnderHourglass<TfrmInvAdjustmentsPost>(db);
    if (dialog->recordCount() == 0)
        return false;
    return dialog->execute() == QDialog::Accepted;
}

bool TfrmInvAdjustmentsPost::run(const store::DatabasePtr &db)
{
    const auto dialog = ui::makeUnderHourglass<TfrmInvAdjustmentsPost>(db);
    return dialog->execute() == QDialog::Accepted;
}

} // namespace inventory
