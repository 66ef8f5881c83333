#include "core/PostingDialog.h"

#include "core/ProgressThrottle.h"
#include "core/WindowCommands.h"
#include "store/BatchRun.h"
#include "store/LockError.h"
#include "store/LockGuard.h"
#include "ui/Buttons.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace core {

namespace {

    // The Cancel/Retry question of a lock another copy holds; true: try again.
    bool askRetry(const QString &question)
    {
        return ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Error, question)
                                     .withButtons(ui::Button::Cancel | ui::Button::Retry)
                                     .withDefault(ui::Button::Retry)
                                     .withIcon(ui::Icon::Critical))
            == ui::Button::Retry;
    }

} // namespace

void lockWithRetry(store::TableLockGuard &locks, const QString &table, const QString &question)
{
    store::retryLocked(
        [&] { locks.lock(table); }, [&](const store::Error &) { return askRetry(question); });
}

PostingLock voucherControlLock()
{
    return { QStringLiteral("JVCtl"), QStringLiteral("无法打开凭证控制数据库表.") };
}

PostingDialog::PostingDialog(PostingFamily family, store::DatabasePtr db, QWidget *parent)
    : ui::Dialog(family.formName, parent)
    , family_(std::move(family))
    , db_(std::move(db))
{
    setWindowTitle(family_.caption);
    lblRecordCount = new QLabel(family_.countText.arg(0), this);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);

    btnOK = ui::okButton(this, &PostingDialog::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblRecordCount);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(360, 120);

    if (family_.documents) {
        // Key order whatever the query's: a run that always takes documents in the same order
        // never waits on another copy's run in a crossed order.
        documents_ = family_.documents(*db_);
        std::sort(documents_.begin(), documents_.end());
    }
    lblRecordCount->setText(family_.countText.arg(recordCount()));
    ProgressBar1->setRange(0, std::max(recordCount(), 1));
}

void PostingDialog::btnOKClick()
{
    // Whatever stops the run before every lock is had closes with Cancel; the error shows
    // through the boundary after the dialog has gone.
    setResult(QDialog::Rejected);
    try {
        post();
    } catch (...) {
        reject();
        throw;
    }
}

void PostingDialog::post()
{
    if (documents_.empty()) {
        reject();
        return;
    }
    if (!family_.editorFormName.isEmpty() && isFormOpen(family_.editorFormName)) {
        ui::Messages::error(family_.editorOpenText);
        reject();
        return;
    }
    {
        // The locks are held for the run only; the messages come after.
        store::TableLockGuard locks(*db_);
        for (const PostingLock &lock : family_.locks)
            lockWithRetry(locks, lock.table, lock.question);
        setResult(QDialog::Accepted);

        ui::Hourglass hourglass;
        ProgressBar1->setRange(0, recordCount());
        ProgressThrottle progress(ProgressBar1);
        // The run throws nothing: whatever stops it part way comes back in the result, the
        // documents before it staying posted.
        const std::unique_ptr<DocumentPosting> posting = family_.posting(*db_);
        result_ = runPosting(
            *db_, *posting, documents_, [&progress](int done) { progress.step(done); });
        progress.flush();
    }

    if (const QString refused = refusedText(); !refused.isEmpty())
        ui::Messages::warning(refused);
    if (const QString warned = warningText(); !warned.isEmpty())
        ui::Messages::warning(warned);
    if (result_.error)
        ui::Messages::error(result_.error->text());
    accept();
}

namespace {

    // The heading and one line per note; empty when there is no note.
    QString listing(const QString &heading, const std::vector<PostingNote> &notes)
    {
        if (notes.empty())
            return {};
        QStringList lines { heading };
        for (const PostingNote &n : notes)
            lines.append(n.text);
        return lines.join(QLatin1Char('\r'));
    }

} // namespace

QString PostingDialog::refusedText() const
{
    return listing(family_.refusedHeading, result_.refused);
}

QString PostingDialog::warningText() const
{
    return listing(family_.warningHeading, result_.warnings);
}

bool PostingDialog::offer(std::unique_ptr<PostingDialog> dialog)
{
    if (dialog->recordCount() == 0)
        return false;
    return dialog->execute() == QDialog::Accepted;
}

bool PostingDialog::run(std::unique_ptr<PostingDialog> dialog)
{
    return dialog->execute() == QDialog::Accepted;
}

} // namespace core
