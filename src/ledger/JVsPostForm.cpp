#include "ledger/JVsPostForm.h"

#include "ui/Hourglass.h"
namespace ledger {

namespace {

    core::PostingFamily voucherPosting()
    {
        core::PostingFamily f;
        f.formName = QStringLiteral("frmJVsPost");
        f.caption = QStringLiteral("记帐凭证 登帐");
        f.countText = QStringLiteral("%1 张记帐凭证登帐");
        f.editorFormName = QStringLiteral("frmJV");
        f.editorOpenText = QStringLiteral("程序与正在运行的软件相冲突...\r请关闭 '记帐凭证' 窗口");
        f.locks = { { QStringLiteral("JV"),
                        QStringLiteral("无法锁定记帐凭证表... 该表正在被另一任务更新.") },
            { QStringLiteral("GLActual"),
                QStringLiteral("无法锁定现在总帐表... 该表正在被另一任务更新.") } };
        f.refusedHeading = QStringLiteral("下列记帐凭证没有登帐:");
        return f;
    }

} // namespace

TfrmJVsPost::TfrmJVsPost(store::DatabasePtr db, QWidget *parent)
    : core::PostingDialog(voucherPosting(), std::move(db), parent)
{
    setDocuments(ledger::unpostedVoucherIds(*database()));
}

core::PostingOutcome TfrmJVsPost::runPosting(const Progress &progress)
{
    result_ = ledger::postVouchers(
        *database(), documents(), [&progress](int done, int) { progress(done); });
    core::PostingOutcome outcome;
    outcome.posted = result_.posted;
    for (const ledger::RefusedVoucher &v : result_.refused)
        outcome.refused.append(v.text());
    if (result_.error)
        outcome.error = result_.error->text();
    return outcome;
}

bool TfrmJVsPost::offer(const store::DatabasePtr &db)
{
    const auto dialog = ui::makeUnderHourglass<TfrmJVsPost>(db);
    if (dialog->recordCount() == 0)
        return false;
    return dialog->execute() == QDialog::Accepted;
}

bool TfrmJVsPost::run(const store::DatabasePtr &db)
{
    const auto dialog = ui::makeUnderHourglass<TfrmJVsPost>(db);
    return dialog->execute() == QDialog::Accepted;
}

} // namespace ledger
