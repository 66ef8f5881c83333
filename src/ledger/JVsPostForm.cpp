#include "ledger/JVsPostForm.h"

#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace ledger {

void lockTableWithRetry(store::Database &db, const QString &table, const QString &question)
{
    for (;;) {
        try {
            db.lockTable(table);
            return;
        } catch (const store::Error &e) {
            if (e.code() != store::code::lockFailed)
                throw;
            const ui::Button answer
                = ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Error, question)
                                        .withButtons(ui::Button::Cancel | ui::Button::Retry)
                                        .withDefault(ui::Button::Retry)
                                        .withIcon(ui::Icon::Critical));
            if (answer != ui::Button::Retry)
                throw;
        }
    }
}

} // namespace ledger

namespace {

const QString kTitle = QStringLiteral("记帐凭证 登帐");

// A voucher editor is open under its own name, or under the name of a
// second copy ("frmJV_1").
bool voucherEditorOpen()
{
    for (QWidget *w : ui::formRegistry().windows()) {
        const QString name = w->objectName();
        if (name.compare(QLatin1String("frmJV"), Qt::CaseInsensitive) == 0
            || name.startsWith(QLatin1String("frmJV_"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

TfrmJVsPost::TfrmJVsPost(store::DatabasePtr db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmJVsPost"), parent)
    , db_(std::move(db))
{
    setWindowTitle(kTitle);
    ids_ = ledger::unpostedVoucherIds(*db_);

    lblRecordCount = new QLabel(QStringLiteral("%1 张记帐凭证登帐").arg(recordCount()), this);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, std::max(recordCount(), 1));
    ProgressBar1->setValue(0);

    btnOK = ui::okButton(this, &TfrmJVsPost::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblRecordCount);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(360, 120);
}

void TfrmJVsPost::btnOKClick()
{
    // Whatever stops the run before both locks are had closes with Cancel;
    // an error shows through the boundary after the dialog has gone.
    setResult(QDialog::Rejected);
    try {
        post();
    } catch (...) {
        reject();
        throw;
    }
}

void TfrmJVsPost::post()
{
    if (ids_.empty()) {
        reject();
        return;
    }
    if (voucherEditorOpen()) {
        ui::Messages::error(
            QStringLiteral("程序与正在运行的软件相冲突...\r请关闭 '记帐凭证' 窗口"));
        reject();
        return;
    }
    {
        // The locks are held for the run only; the messages come after.
        ledger::lockTableWithRetry(*db_, QStringLiteral("JV"),
            QStringLiteral("无法锁定记帐凭证表... 该表正在被另一任务更新."));
        auto unlockJV = qScopeGuard([this] { db_->unlockTable(QStringLiteral("JV")); });
        ledger::lockTableWithRetry(*db_, QStringLiteral("GLActual"),
            QStringLiteral("无法锁定现在总帐表... 该表正在被另一任务更新."));
        auto unlockActual = qScopeGuard([this] { db_->unlockTable(QStringLiteral("GLActual")); });
        setResult(QDialog::Accepted);

        ui::Hourglass hourglass;
        ProgressBar1->setRange(0, recordCount());
        result_ = ledger::postVouchers(
            *db_, ids_, [this](int done, int) { ProgressBar1->setValue(done); });
    }

    if (const QString refused = refusedText(result_); !refused.isEmpty())
        ui::Messages::warning(refused);
    if (result_.error)
        ui::Messages::error(result_.error->text());
    accept();
}

QString TfrmJVsPost::refusedText(const ledger::PostingResult &result)
{
    if (result.refused.empty())
        return {};
    QStringList lines;
    lines.append(QStringLiteral("下列记帐凭证没有登帐:"));
    for (const ledger::RefusedVoucher &v : result.refused)
        lines.append(v.text());
    return lines.join(QLatin1Char('\r'));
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
