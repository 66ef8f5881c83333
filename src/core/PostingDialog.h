#pragma once
#include "core/PostingRun.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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

// The voucher control table, locked first by every posting that writes vouchers (before its
// document, party balance and stock tables), so that two postings never number vouchers at once:
// JVCtl with "无法打开凭证控制数据库表.".
PostingLock voucherControlLock();

// What a posting family (sales invoices, receipts, vouchers, ...) tells the posting frame: its
// texts, its documents, its locks and how one document is checked and written. The run itself
// (locks, batches, refusals, progress, errors) is the frame's.
struct PostingFamily
{
    QString formName; // "frmARInvoicesPost"
    QString caption;
    QString countText; // the count label, "%1" the number of documents: "%1 张记帐凭证登帐"
    // The posting refuses while an editor of the family is open under this name or that of a
    // later copy (name_1, ...), with `editorOpenText`.
    QString editorFormName;
    QString editorOpenText;
    // The tables locked, in this order, for the whole run; voucherControlLock() first for a
    // family that writes vouchers.
    std::vector<PostingLock> locks;
    // The first line of the list of documents left unposted.
    QString refusedHeading;
    // The first line of the list of documents posted with a warning.
    QString warningHeading;
    // The documents waiting, read when the dialog is made; the run takes them in key order.
    std::function<std::vector<qint64>(store::Database &)> documents;
    // How one document is checked and written, made afresh for each run.
    std::function<std::unique_ptr<DocumentPosting>(store::Database &)> posting;
};

// The posting dialog frame: a modal dialog with the count label, a progress bar, OK and
// Cancel.
//
// OK: nothing to post closes with Cancel; an open editor of the family refuses; then the tables
// of the family are locked in their order, each with its Cancel/Retry question while another
// copy holds it (Cancel releases the tables taken so far and passes the lock error on, the
// dialog closing with Cancel). Once every lock is held the result is OK, whatever the run
// meets: the documents are posted in key order through the family's posting (runPosting) under
// the hourglass, the progress bar moving at most a few dozen times a second; the locks are
// released, the refused documents are listed, then those posted with a warning, and an error
// that stopped the run is shown; the dialog closes with OK.
//
// A family's dialog is this frame given the family's description; it adds nothing to the run.
class PostingDialog : public ui::Dialog
{
    Q_OBJECT
public:
    PostingDialog(PostingFamily family, store::DatabasePtr db, QWidget *parent = nullptr);

    const PostingFamily &family() const { return family_; }
    const store::DatabasePtr &database() const { return db_; }
    // The documents found waiting when the dialog was made, in key order.
    const std::vector<qint64> &documents() const { return documents_; }
    int recordCount() const { return int(documents_.size()); }
    // What the last OK posted, refused and met.
    const PostingResult &postingResult() const { return result_; }

    QLabel *lblRecordCount;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnOKClick();

    // The text listing the documents a run left unposted; empty when none.
    QString refusedText() const;
    // The text listing the documents a run posted with a warning; empty when none.
    QString warningText() const;

    // The calling order of the lists after their own posting and on their close: made under
    // the hourglass; with no document waiting it is dropped unseen, else shown modally. True
    // when it ended with OK.
    static bool offer(std::unique_ptr<PostingDialog> dialog);
    // A list's post command: shown even when nothing waits.
    static bool run(std::unique_ptr<PostingDialog> dialog);

private:
    void post();

    PostingFamily family_;
    store::DatabasePtr db_;
    std::vector<qint64> documents_;
    PostingResult result_;
};

} // namespace core
