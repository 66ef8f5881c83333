#pragma once
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace store {
class TableLockGuard;
}

namespace core {

// Adds `table` to `locks`; while another copy of the program holds it, asks `question` (error
// icon, Cancel and Retry, Retry the default): Retry tries again, without limit or delay; Cancel
// passes the lock error on, the tables taken before staying with the guard.
void lockWithRetry(store::TableLockGuard &locks, const QString &table, const QString &question);

// One table a posting locks, and the question asked while another copy of the program holds it.
struct PostingLock
{
    QString table;
    QString question;
};

// What one posting (sales invoices, receipts, vouchers, ...) tells the posting frame.
struct PostingFamily
{
    QString formName; // "frmARInvoicesPost"
    QString caption;
    QString countText; // the count label, "%1" the number of documents: "%1 张记帐凭证登帐"
    // The posting refuses while an editor of the family is open under this name or that of a
    // later copy (name_1, ...), with `editorOpenText`.
    QString editorFormName;
    QString editorOpenText;
    // The tables locked, in this order, for the whole run.
    std::vector<PostingLock> locks;
    // The first line of the list of documents left unposted.
    QString refusedHeading;
    // The first line of the list of documents posted with a warning.
    QString warningHeading;
};

// What a run did.
struct PostingOutcome
{
    int posted = 0;
    QStringList refused; // one line per document left unposted, with the reason
    QStringList warnings; // one line per document posted with something to tell the user
    std::optional<QString> error; // what stopped the run part way (documents before it stay)
};

// The posting dialog frame: a modal dialog with the count label, a progress bar, OK and
// Cancel.
//
// OK: nothing to post closes with Cancel; an open editor of the family refuses; then the tables
// of the family are locked in their order, each with its Cancel/Retry question while another
// copy holds it (Cancel releases the tables taken so far and passes the lock error on, the
// dialog closing with Cancel). Once every lock is held the result is OK, whatever the run
// meets: the run posts in batches under the hourglass with the progress bar moving at most a few
// dozen times a second, the locks are released, the refused documents are listed, then those
// posted with a warning, and an error that stopped the run is shown; the dialog closes with OK.
//
// A family's dialog derives from it, sets its documents (setDocuments) when it is made and
// posts them in postDocument(), or runs its own engine in runPosting().
class PostingDialog : public ui::Dialog
{
    Q_OBJECT
public:
    PostingDialog(PostingFamily family, store::DatabasePtr db, QWidget *parent = nullptr);

    const PostingFamily &family() const { return family_; }
    const store::DatabasePtr &database() const { return db_; }
    // The documents found waiting when the dialog was made.
    const std::vector<qint64> &documents() const { return documents_; }
    int recordCount() const { return int(documents_.size()); }
    const PostingOutcome &outcome() const { return outcome_; }

    QLabel *lblRecordCount;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnOKClick();

    // The text listing the documents a run left unposted; empty when none.
    QString refusedText() const;
    // The text listing the documents a run posted with a warning; empty when none.
    QString warningText() const;

protected:
    // The documents the run takes; sets the count label.
    void setDocuments(std::vector<qint64> documents);

    // Called after each document for the progress bar.
    using Progress = std::function<void(int done)>;
    // The run, with the locks held. By default the documents in order, committed in batches of
    // about 100 ms (store::runInBatches), so other copies' saves never wait long: a refusal
    // (postDocument() returning its reason) leaves that document out with whatever it wrote, an
    // error ends the run with the documents before it posted and the one it met untouched.
    virtual PostingOutcome runPosting(const Progress &progress);
    // Posts one document whole, re-reading it inside the run's transaction; returns the line to
    // list when the document is refused. May run again for a document whose batch was rolled
    // back, so it writes nothing outside the company's transaction.
    virtual std::optional<QString> postDocument(qint64 document);

private:
    void post();

    PostingFamily family_;
    store::DatabasePtr db_;
    std::vector<qint64> documents_;
    PostingOutcome outcome_;
};

} // namespace core
