/*
 * Feeds the general posting dialog with the invoice wording, locks, document query and posting
 * rules. The dialog drives the run; nothing here posts by itself.
 */
#include "payables/APInvoicesPostForm.h"

#include "payables/APInvoicePosting.h"

namespace payables {

core::PostingFamily invoicePostingFamily()
{
    core::PostingFamily f;
    f.formName = QStringLiteral("frmAPInvoicesPost");
    f.caption = QStringLiteral("应付票据 登帐");
    // The %1 is the place for the number of invoices.
    f.countText = QStringLiteral("%1 张应付票据登帐");
    f.editorFormName = QStringLiteral("frmAPInvoice");
    f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '应付票据' 窗体");
    f.locks = invoicePostingLocks();
    f.refusedHeading = QStringLiteral("下列应付票据没有登帐:");
    f.documents = &unpostedInvoiceIds;
    // The posting rules are made for the database passed in at the call, so the description holds
    // no connection.
    f.posting = [](store::Database &db) { return invoicePosting(db); };
    return f;
}

TfrmAPInvoicesPost::TfrmAPInvoicesPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(invoicePostingFamily(), std::move(db), parent)
{ }

} // namespace payables
