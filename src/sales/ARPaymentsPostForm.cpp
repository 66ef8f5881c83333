/*
 * Sets up the receipt posting dialog for a ReceiptFamily and gives ways to open it.
 * receiptPostingFamily passes the family's texts and locks to core::PostingDialog together with
 * two callbacks: one lists the unposted receipts, the other supplies their posting. The base class
 * runs the dialog from there. The static offer and run build it through the short constructor, so
 * they work on customer receipts.
 */
#include "sales/ARPaymentsPostForm.h"

#include "core/ModuleContext.h"
#include "sales/ReceiptPosting.h"
#include "ui/Hourglass.h"

#include <QLabel>

namespace sales {

std::vector<core::PostingLock> receiptPostingLocks()
{
    return customerReceiptFamily().locks;
}

namespace {

    core::PostingFamily receiptPostingFamily(const ReceiptFamily &r)
    {
        core::PostingFamily f;
        f.formName = r.postName;
        f.caption = r.postCaption;
        f.countText = r.countText;
        f.editorFormName = r.editorName;
        f.editorOpenText = r.editorOpenText;
        f.locks = r.locks;
        f.refusedHeading = r.refusedHeading;
        // The callbacks copy this pointer, not the tables it points to, so the family must outlive
        // the dialog.
        const ReceiptTables *tables = &r.tables;
        f.documents = [tables](store::Database &db) { return unpostedReceiptIds(db, *tables); };
        f.posting = [tables](store::Database &db) { return receiptPosting(db, *tables); };
        return f;
    }

} // namespace

TfrmARPaymentsPost::TfrmARPaymentsPost(store::DatabasePtr db, QWidget *parent)
    : TfrmARPaymentsPost(customerReceiptFamily(), std::move(db), parent)
{ }

TfrmARPaymentsPost::TfrmARPaymentsPost(
    const ReceiptFamily &receipts, store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(receiptPostingFamily(receipts), std::move(db), parent)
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
