/*
 * Fills in the shared posting dialog for cheques: its texts, the editor window that conflicts with
 * posting, the locks, the source of the cheque ids and the function that posts them. The
 * constructor builds this description afresh for each dialog.
 */
#include "payables/APChequesPostForm.h"

#include "payables/APChequePosting.h"

namespace payables {

core::PostingFamily chequePostingFamily()
{
    core::PostingFamily f;
    f.formName = QStringLiteral("frmAPChequesPost");
    f.caption = QStringLiteral("付款单 登帐");
    f.countText = QStringLiteral("%1 张已打印付款单登帐");
    f.editorFormName = QStringLiteral("frmAPCheque");
    f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '付款单' 窗体");
    f.locks = chequePostingLocks();
    f.refusedHeading = QStringLiteral("下列付款单没有登帐:");
    f.documents = &numberedUnpostedChequeIds;
    f.posting = [](store::Database &db) { return chequePosting(db); };
    return f;
}

TfrmAPChequesPost::TfrmAPChequesPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(chequePostingFamily(), std::move(db), parent)
{ }

} // namespace payables
