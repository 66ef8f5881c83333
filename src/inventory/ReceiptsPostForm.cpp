#include "inventory/ReceiptsPostForm.h"

namespace inventory {

namespace {

    std::vector<core::PostingLock> stockLocks(const QString &documents)
    {
        return { { documents, QStringLiteral("无法锁定进货单数据库表... 该表正在被另一任务更新.") },
            { QStringLiteral("IBalance"),
                QStringLiteral("无法锁定商品余量表... 该表正在被另一任务更新.") },
            { QStringLiteral("Item"),
                QStringLiteral("无法锁定商品表... 该表正在被另一任务更新.") } };
    }

    core::PostingFamily receiptPosting()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmInvReceiptsPost");
        f.caption = QStringLiteral("进货单 登帐");
        f.countText = QStringLiteral("%1 张进货单过帐");
        f.editorFormName = QStringLiteral("frmInvReceipt");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '入库单' 窗体");
        f.locks = stockLocks(QStringLiteral("IReceipt"));
        f.refusedHeading = QStringLiteral("下列进货单没有登帐:");
        f.warningHeading = QStringLiteral("下列进货单已经登帐, 请检查:");
        return f;
    }

    core::PostingFamily returnPosting()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmUnInvReceiptsPost");
        f.caption = QStringLiteral("进货退货单 登帐");
        f.countText = QStringLiteral("%1 张进货退货单登帐");
        f.editorFormName = QStringLiteral("frmUnInvReceipt");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '进货退货单' 窗体");
        f.locks = stockLocks(QStringLiteral("UnIReceipt"));
        f.refusedHeading = QStringLiteral("下列进货退货单没有登帐:");
        f.warningHeading = QStringLiteral("下列进货退货单已经登帐, 请检查:");
        return f;
    }

} // namespace

ReceiptsPostDialog::ReceiptsPostDialog(
    const ReceiptFamily &stock, core::PostingFamily family, store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(std::move(family), std::move(db), parent)
    , stock_(stock)
{
    setDocuments(unpostedDocuments(*database(), stock_));
}

core::PostingOutcome ReceiptsPostDialog::runPosting(const Progress &progress)
{
    result_ = postDocuments(*database(), stock_, documents(), progress);
    core::PostingOutcome outcome;
    outcome.posted = result_.posted;
    for (const ReceiptNote &n : result_.refused)
        outcome.refused.append(n.text(stock_));
    for (const ReceiptNote &n : result_.warnings)
        outcome.warnings.append(n.text(stock_));
    if (result_.error)
        outcome.error = result_.error->text();
    return outcome;
}

TfrmInvReceiptsPost::TfrmInvReceiptsPost(store::DatabasePtr db, QWidget *parent)
    : ReceiptsPostDialog(purchaseReceipts(), receiptPosting(), std::move(db), parent)
{ }

TfrmUnInvReceiptsPost::TfrmUnInvReceiptsPost(store::DatabasePtr db, QWidget *parent)
    : ReceiptsPostDialog(purchaseReturns(), returnPosting(), std::move(db), parent)
{ }

} // namespace inventory
