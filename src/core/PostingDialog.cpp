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

#include <map>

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
}

void PostingDialog::setDocuments(std::vector<qint64> documents)
{
    documents_ = std::move(documents);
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
        try {
            outcome_ = runPosting([&progress](int done) { progress.step(done); });
        } catch (const std::exception &e) {
            // Whatever was posted before stays posted; the user is told what stopped the run.
            outcome_.error = QString::fromUtf8(e.what());
        }
        progress.flush();
    }

    if (const QString refused = refusedText(); !refused.isEmpty())
        ui::Messages::warning(refused);
    if (const QString warned = warningText(); !warned.isEmpty())
        ui::Messages::warning(warned);
    if (outcome_.error)
        ui::Messages::error(*outcome_.error);
    accept();
}

PostingOutcome PostingDialog::runPosting(const Progress &progress)
{
    // A document may be posted again when its batch is rolled back and redone: the reason it
    // was refused is kept by its place and the last try counts.
    std::map<int, QString> refusals;
    const store::BatchRunResult run = store::runInBatches(
        *db_, recordCount(),
        [&](int index) {
            refusals.erase(index);
            if (std::optional<QString> refused = postDocument(documents_[index])) {
                refusals[index] = *refused;
                throw store::SkipDocument();
            }
        },
        progress);
    PostingOutcome outcome;
    outcome.posted = run.committed - run.skipped;
    for (const auto &[index, text] : refusals) {
        if (index < run.committed)
            outcome.refused.append(text);
    }
    if (run.error)
        outcome.error = run.error->text();
    return outcome;
}

std::optional<QString> PostingDialog::postDocument(qint64 document)
{
    Q_UNUSED(document);
    return std::nullopt;
}

QString PostingDialog::refusedText() const
{
    if (outcome_.refused.isEmpty())
        return {};
    QStringList lines { family_.refusedHeading };
    lines.append(outcome_.refused);
    return lines.join(QLatin1Char('\r'));
}

QString PostingDialog::warningText() const
{
    if (outcome_.warnings.isEmpty())
        return {};
    QStringList lines { family_.warningHeading };
    lines.append(outcome_.warnings);
    return lines.join(QLatin1Char('\r'));
}

} // namespace core
