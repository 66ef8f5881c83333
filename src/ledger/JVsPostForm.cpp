/*
 * Ties the voucher posting to the general posting dialog. The family names the locks, the texts
 * and two functions from JVPosting: one lists the waiting vouchers, the other makes the object
 * that checks and writes them. offer() and run() each build a new dialog and pass it to the base
 * call of the same name.
 */
#include "ledger/JVsPostForm.h"

#include "ledger/JVPosting.h"
#include "ui/Hourglass.h"

namespace ledger {

// The order matters: copies of the program that take JV before GLActual cannot end up each holding
// the table the other waits for.
std::vector<core::PostingLock> voucherPostingLocks()
{
    return { { QStringLiteral("JV"),
                 QStringLiteral("无法锁定记帐凭证表... 该表正在被另一任务更新.") },
        { QStringLiteral("GLActual"),
            QStringLiteral("无法锁定现在总帐表... 该表正在被另一任务更新.") } };
}

namespace {

    core::PostingFamily voucherPostingFamily()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmJVsPost");
        f.caption = QStringLiteral("记帐凭证 登帐");
        f.countText = QStringLiteral("%1 张记帐凭证登帐");
        f.editorFormName = QStringLiteral("frmJV");
        f.editorOpenText = QStringLiteral("程序与正在运行的软件相冲突...\r请关闭 '记帐凭证' 窗口");
        f.locks = voucherPostingLocks();
        f.refusedHeading = QStringLiteral("下列记帐凭证没有登帐:");
        f.documents = &unpostedVoucherIds;
        f.posting = &voucherPosting;
        return f;
    }

} // namespace

TfrmJVsPost::TfrmJVsPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(voucherPostingFamily(), std::move(db), parent)
{ }

bool TfrmJVsPost::offer(const store::DatabasePtr &db)
{
    return core::PostingDialog::offer(ui::makeUnderHourglass<TfrmJVsPost>(db));
}

bool TfrmJVsPost::run(const store::DatabasePtr &db)
{
    return core::PostingDialog::run(ui::makeUnderHourglass<TfrmJVsPost>(db));
}

} // namespace ledger
