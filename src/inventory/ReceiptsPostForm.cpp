/*
 * Describes the posting of purchase receipts and returns for the common posting dialog. Each
 * family gives its texts, its editor's form name, its table locks and two callbacks, one listing
 * the unposted documents and one making the posting for them. The public dialogs just choose a
 * family and pass it to the base.
 */
#include "inventory/ReceiptsPostForm.h"

namespace inventory {

// Posting and the lists' delete both take their locks from this vector, so a change of order here
// reaches both at once.
std::vector<core::PostingLock> receiptPostingLocks(const QString &documents)
{
    return { { documents, QStringLiteral("无法锁定进货单数据库表... 该表正在被另一任务更新.") },
        { QStringLiteral("IBalance"),
            QStringLiteral("无法锁定商品余量表... 该表正在被另一任务更新.") },
        { QStringLiteral("Item"), QStringLiteral("无法锁定商品表... 该表正在被另一任务更新.") } };
}

namespace {

    // What both families post with: their documents and their per-document posting.
    void postingOf(core::PostingFamily &f, const ReceiptFamily &stock)
    {
        // The callbacks keep a reference to stock and run after this function has returned, so the
        // ReceiptFamily passed in must outlive the dialog; a temporary would leave them dangling.
        f.documents = [&stock](store::Database &db) { return unpostedDocuments(db, stock); };
        f.posting = [&stock](store::Database &db) { return receiptPosting(db, stock); };
    }

    core::PostingFamily receiptPostingFamily()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmInvReceiptsPost");
        f.caption = QStringLiteral("进货单 登帐");
        f.countText = QStringLiteral("%1 张进货单过帐");
        // This names the single-document editor, not the list window, since it is an open editor
        // that makes OK refuse, with the text below.
        f.editorFormName = QStringLiteral("frmInvReceipt");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '入库单' 窗体");
        f.locks = receiptPostingLocks(QStringLiteral("IReceipt"));
        f.refusedHeading = QStringLiteral("下列进货单没有登帐:");
        f.warningHeading = QStringLiteral("下列进货单已经登帐, 请检查:");
        postingOf(f, purchaseReceipts());
        return f;
    }

    core::PostingFamily returnPostingFamily()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmUnInvReceiptsPost");
        f.caption = QStringLiteral("进货退货单 登帐");
        f.countText = QStringLiteral("%1 张进货退货单登帐");
        f.editorFormName = QStringLiteral("frmUnInvReceipt");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '进货退货单' 窗体");
        f.locks = receiptPostingLocks(QStringLiteral("UnIReceipt"));
        f.refusedHeading = QStringLiteral("下列进货退货单没有登帐:");
        f.warningHeading = QStringLiteral("下列进货退货单已经登帐, 请检查:");
        // The stock family must match the table locked above; with the other one, the run would
        // post documents whose table it had not locked.
        postingOf(f, purchaseReturns());
        return f;
    }

} // namespace

ReceiptsPostDialog::ReceiptsPostDialog(
    core::PostingFamily family, store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(std::move(family), std::move(db), parent)
{ }

TfrmInvReceiptsPost::TfrmInvReceiptsPost(store::DatabasePtr db, QWidget *parent)
    : ReceiptsPostDialog(receiptPostingFamily(), std::move(db), parent)
{ }

TfrmUnInvReceiptsPost::TfrmUnInvReceiptsPost(store::DatabasePtr db, QWidget *parent)
    : ReceiptsPostDialog(returnPostingFamily(), std::move(db), parent)
{ }

} // namespace inventory
