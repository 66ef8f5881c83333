// The posting run and the posting dialog frame, tried on a small family made for these tests:
// the "测试单据" of the editor frame's tests (ARInv with its lines ARInvDet). Its posting marks an
// invoice posted, writes one stock movement per line and adds the amount into its customer's
// balance; it refuses an invoice without an amount before writing and one with a line without
// an item after writing, and warns of a customer that does not exist. A test plants errors on
// chosen tries of chosen invoices. And the progress bar's throttle.
#include "core/PostingDialog.h"
#include "core/PostingRun.h"
#include "core/ProgressThrottle.h"
#include "store/AutoInc.h"
#include "store/BatchRun.h"
#include "store/Database.h"
#include "store/Error.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/Form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using ui::Button;

namespace {

// Used both to build the family and as the expected text of the lock tests, so the two cannot
// drift apart.
const char *const invoicesQuestion = "无法锁上单据数据库表... t该表正在被另一任务更新.";
const char *const balancesQuestion = "无法锁上客户结算数据库表... 改变正在被另一任务更新.";

// The test family's own reasons. The posting run carries them as plain ints in its notes and the
// tests cast them back for comparison.
enum TestRefusal { NoAmount = 1, LineWithoutItem = 2, Gone = 3, CustomerMissing = 4 };

// What the test family's posting met: every try of every invoice in order, and the errors
// planted on some tries (invoice -> the tries, counted from 1, that fail part way).
struct TestRun
{
    // Kept in memory, so a rollback does not remove entries: an invoice done again after a
    // rolled-back batch appears twice.
    std::vector<qint64> tried;
    std::map<qint64, std::set<int>> failOnTry;

    // Includes the try under way, because the posting records the invoice before it does anything
    // else. The first try therefore counts as 1, as failOnTry expects.
    int triesOf(qint64 id) const { return int(std::count(tried.begin(), tried.end(), id)); }
};

// The text starts with the document's number, which the run tests compare with the note's document
// field.
core::PostingNote testNote(qint64 id, TestRefusal reason, const char *why)
{
    return { id, int(reason), QStringLiteral("单据 %1: %2").arg(id).arg(QString::fromUtf8(why)) };
}

// The test family's check and write of one invoice.
core::PostedDocument postTestInvoice(store::Database &db, qint64 id, TestRun &run)
{
    // Comes first, so that refused and failing tries are counted too and the planted error below
    // compares with the right number.
    run.tried.push_back(id);
    store::Statement header
        = db.prepare("SELECT InvoiceAmount, CustomerID, Posted FROM ARInv WHERE ARInvoiceID = ?");
    header.bind(1, id);
    // No row means that the invoice went away after the list of documents was made.
    if (!header.step())
        return core::PostedDocument::refusal(testNote(id, Gone, "已经被删除"));
    if (header.columnIsNull(0))
        return core::PostedDocument::refusal(testNote(id, NoAmount, "没有金额"));
    const qint64 amount = header.columnInt64(0);
    const qint64 customer = header.columnInt64(1);

    // Marked posted first, as the postings do: whatever comes after must take this back.
    db.exec("UPDATE ARInv SET Posted = 1 WHERE ARInvoiceID = ?", { id });
    core::PostedDocument posted;
    store::Statement lines
        = db.prepare("SELECT ItemID, Quantity FROM ARInvDet WHERE ARInvoiceID = ? ORDER BY Seq");
    lines.bind(1, id);
    while (lines.step()) {
        // The flag says that rows have already been written for this invoice, so the run must roll
        // them back. The refusals above leave it out because they come before the first write.
        if (lines.columnIsNull(0))
            return core::PostedDocument::refusal(
                testNote(id, LineWithoutItem, "商品编号未输入"), true);
        // The movement takes the goods out of stock, so a line of 2 is written as -2.
        db.exec("INSERT INTO IHist (IHistID, ItemID, Quantity, TransType, ARInvoiceID)"
                " VALUES (?, ?, ?, '测试', ?)",
            { store::reserveAutoInc(db, QStringLiteral("IHist")), lines.columnInt64(0),
                -lines.column(1).toDouble(), id });
        // Counts movements for this invoice; the run adds them to its total only if the document
        // is kept.
        ++posted.rows;
    }
    // The index operator adds an empty set for an invoice without planted errors, which then
    // matches no try. By this point the invoice is marked and its movements exist, so the error
    // leaves half a document to undo.
    if (run.failOnTry[id].count(run.triesOf(id)))
        throw store::Error(store::code::engine, QStringLiteral("磁盘已满"));
    // Zero changed rows means that the customer has no balance yet, so one is inserted. The first
    // invoice of 10000 makes the row and a second one brings it to 20000.
    if (db.exec(
            "UPDATE CBalance SET Balance = Balance + ? WHERE CustomerID = ?", { amount, customer })
        == 0)
        db.exec("INSERT INTO CBalance (CustomerID, Balance) VALUES (?, ?)", { customer, amount });
    // A missing customer is reported but does not stop the posting: the invoice stays posted and
    // its amount is in the balance.
    store::Statement known = db.prepare("SELECT 1 FROM Customer WHERE CustomerID = ?");
    known.bind(1, customer);
    if (!known.step())
        posted.warning = testNote(id, CustomerMissing, "客户不存在");
    return posted;
}

// Describes the family to the dialog: texts, tables to lock, and callbacks that list and post the
// documents. The callbacks keep a reference to run, so it must outlive every dialog made from the
// family.
core::PostingFamily testPosting(TestRun &run)
{
    core::PostingFamily f;
    f.formName = QStringLiteral("frmTestInvoicesPost");
    f.caption = QStringLiteral("测试单据 登帐");
    f.countText = QStringLiteral("%1 张测试单据登帐");
    f.editorFormName = QStringLiteral("frmTestInvoice");
    f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '测试单据' 窗体");
    // Each table goes with the question to ask when its lock is refused. The lock tests rely on
    // ARInv being taken before CBalance.
    f.locks = { { QStringLiteral("ARInv"), QString::fromUtf8(invoicesQuestion) },
        { QStringLiteral("CBalance"), QString::fromUtf8(balancesQuestion) } };
    f.refusedHeading = QStringLiteral("下列测试单据没有登帐:");
    f.warningHeading = QStringLiteral("下列测试单据已经登帐, 请检查:");
    // Newest first, as a list shows them: the frame posts in key order all the same.
    f.documents = [](store::Database &db) {
        std::vector<qint64> ids;
        store::Statement st = db.prepare(
            "SELECT ARInvoiceID FROM ARInv WHERE Posted = 0 ORDER BY ARInvoiceID DESC");
        while (st.step())
            ids.push_back(st.columnInt64(0));
        return ids;
    };
    // Makes a new posting for the given database each time, turning the plain function above into
    // the interface that the run expects.
    f.posting = [&run](store::Database &db) {
        return core::postingBy(
            db, [&run](store::Database &db, qint64 id) { return postTestInvoice(db, id, run); });
    };
    return f;
}

// Fixes the family, so a test needs to pass just the database and its record of tries.
class TestInvoicesPost : public core::PostingDialog
{
public:
    TestInvoicesPost(store::DatabasePtr db, TestRun &run)
        : core::PostingDialog(testPosting(run), std::move(db))
    { }
};

// A table lock held by another copy of the program: locks of its own conflict with the
// program's connection as another process's would.
class OtherCopy
{
public:
    OtherCopy(const QString &companyDir, const QString &table)
        : lock_(std::make_unique<testsupport::OtherCopyLocks>(companyDir))
    {
        // An EXPECT because a constructor cannot use ASSERT, which returns from the function. If
        // the lock is not had, the test fails here and goes on.
        EXPECT_TRUE(lock_->tryLockTable(table, store::LockMode::Exclusive));
    }
    // Gives the lock up before the object's scope ends, for the test in which a retry succeeds.
    void quit() { lock_.reset(); }

private:
    std::unique_ptr<testsupport::OtherCopyLocks> lock_;
};

// Supplies one existing customer, a batch long enough for a whole run, and helpers to add invoices
// and to see what was posted.
class PostingFrame : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        // Customer 1 is the only one that exists, so an invoice for any other, such as 7, brings
        // the warning.
        db()->exec("INSERT INTO Customer (CustomerID, CustomerNo) VALUES (1, '1001')");
        // One batch for the whole run unless a failure splits it, so that a rolled-back batch
        // takes every document tried before the failure with it.
        store::setBatchLength(*db(), 60000);
        // The planted error of the frame's own tests: invoice 99 fails whenever it is tried.
        run_.failOnTry[99] = { 1, 2, 3 };
    }
    // An invoice of customer 1 (the customer that exists) with one line per item.
    void addInvoice(qint64 id, QVariant amount = 10000, std::vector<QVariant> items = { 10 },
        qint64 customer = 1)
    {
        db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceAmount, Posted)"
                   " VALUES (?, ?, ?, ?, 0)",
            { id, QString::number(id), customer, amount });
        // Lines are numbered from 1, and the posting reads them in that order. Items { 10, null }
        // therefore write one movement before the refusal.
        int seq = 0;
        for (const QVariant &item : items)
            db()->exec(
                "INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity) VALUES (?, ?, ?, 2)",
                { id, ++seq, item });
    }
    // The posted keys in ascending order with a blank between them, such as "1 3", or an empty
    // string if there are none.
    QString postedIds() const
    {
        QStringList ids;
        store::Statement st
            = db()->prepare("SELECT ARInvoiceID FROM ARInv WHERE Posted = 1 ORDER BY ARInvoiceID");
        while (st.step())
            ids.append(QString::number(st.columnInt64(0)));
        return ids.join(u' ');
    }
    // Looks at the locks of the test's own connection: it must be false even while another copy
    // still holds one of the tables.
    bool anyLockHeld() const
    {
        return db()->isTableLocked("ARInv") || db()->isTableLocked("CBalance");
    }
    // Queues the click for when the dialog runs. The cast is not checked at run time, so the next
    // dialog executed must be a posting dialog.
    static void clickOK(testsupport::MessageScript &script)
    {
        script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
    }

    TestRun run_;
};

// One refused invoice does not stop the others, and the dialog still ends as accepted. The label
// counts all three waiting invoices because the refusal is found only while posting.
TEST_F(PostingFrame, PostsWhatItCanAndListsTheRefusedUndone)
{
    addInvoice(1);
    addInvoice(2, QVariant());
    addInvoice(3);
    TestInvoicesPost dialog(db(), run_);
    EXPECT_EQ(dialog.windowTitle(), "测试单据 登帐");
    EXPECT_EQ(dialog.lblRecordCount->text(), "3 张测试单据登帐");
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(postedIds(), "1 3");
    EXPECT_EQ(dialog.postingResult().posted, 2);
    // A refused document counts as a finished step, so the bar reaches 3 although two were posted.
    EXPECT_EQ(dialog.ProgressBar1->value(), 3);
    EXPECT_EQ(script.lastMessage().text, "下列测试单据没有登帐:\r单据 2: 没有金额");
    EXPECT_FALSE(anyLockHeld());
}

// 1 and 99 share a batch, so the error at 99 first undoes 1 as well. Then 1 is posted again and
// kept, and the run ends before 100.
TEST_F(PostingFrame, AnErrorMidwayKeepsWhatWasPostedAndEndsWithOk)
{
    addInvoice(1);
    addInvoice(99);
    addInvoice(100);
    TestInvoicesPost dialog(db(), run_);
    testsupport::MessageScript script;
    clickOK(script);
    // The result tells whether the run could start, not whether every document was posted.
    EXPECT_EQ(dialog.execute(), QDialog::Accepted) << "the locks were had";
    EXPECT_EQ(postedIds(), "1") << "the failed document whole undone, the rest not tried";
    EXPECT_EQ(run_.triesOf(100), 0) << "not tried";
    EXPECT_EQ(script.lastMessage().text, "磁盘已满");
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
    EXPECT_FALSE(anyLockHeld());
}

// The invoices are added out of order, and the family lists them from the newest down; posting
// still goes 1, 2, 3. Invoice 3 belongs to the missing customer 7.
TEST_F(PostingFrame, PostsInKeyOrderAndListsTheRefusedThenTheWarned)
{
    addInvoice(3, 10000, { 10 }, 7);
    addInvoice(1);
    addInvoice(2, QVariant());
    TestInvoicesPost dialog(db(), run_);
    EXPECT_EQ(dialog.documents(), (std::vector<qint64> { 1, 2, 3 }));
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(run_.tried, (std::vector<qint64> { 1, 2, 3 }));
    EXPECT_EQ(postedIds(), "1 3");
    const std::vector<ui::MessageRequest> shown = script.messages();
    // Two separate messages: first what was not posted, then what was posted but needs a look.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "下列测试单据没有登帐:\r单据 2: 没有金额");
    EXPECT_EQ(shown[1].text, "下列测试单据已经登帐, 请检查:\r单据 3: 客户不存在");
    EXPECT_FALSE(anyLockHeld());
}

TEST_F(PostingFrame, AnErrorListsNoRefusalOfABatchThatNeverCommitted)
{
    addInvoice(1);
    addInvoice(2, QVariant());
    addInvoice(3);
    // 3 fails, its batch is rolled back, and the redo fails at 1: nothing of the batch commits.
    run_.failOnTry[3] = { 1 };
    // The second try of 1 is the redo after the rollback. With this planted error nothing is left
    // that could commit.
    run_.failOnTry[1] = { 2 };
    TestInvoicesPost dialog(db(), run_);
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(postedIds(), "");
    ASSERT_EQ(script.messages().size(), 1u) << "the error alone";
    EXPECT_EQ(script.lastMessage().text, "磁盘已满");
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
    // The refusal of 2 was met in a batch that was undone, so it is dropped with the batch.
    EXPECT_TRUE(dialog.postingResult().refused.empty());
    // The error that ended the run is the one of the redo, so it names 1 and not 3, where the
    // trouble began.
    EXPECT_EQ(dialog.postingResult().failedDocument, 1);
    EXPECT_FALSE(anyLockHeld());
}

// The run without the dialog --------------------------------------------------------------------

struct TestInvoice
{
    qint64 id;
    bool hasAmount = true;
    std::vector<QVariant> items = { 10 }; // a null item: a line without one
    qint64 customer = 1;
};

struct RunCase
{
    const char *name;
    std::vector<TestInvoice> invoices;
    // Replaces the errors that the fixture planted; the tries are counted across redone batches.
    std::map<qint64, std::set<int>> failOnTry;
    const char *posted; // the invoices posted, by key
    // Movements of the documents that were kept; those written and then rolled back do not count.
    int rows;
    std::vector<const char *> refused;
    std::vector<const char *> warnings;
    qint64 failedDocument; // 0: the run met no error
    // Invoices behind the error, which the run must not have touched at all.
    std::vector<qint64> untried;
};

void PrintTo(const RunCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostingRun : public PostingFrame, public ::testing::WithParamInterface<RunCase>
{
};

// Compares the reported result with the tables, so neither can be wrong alone. The last queries
// hold for any mix of refusals and errors and need no numbers from the case.
TEST_P(PostingRun, CountsAndListsOnlyWholeCommittedDocuments)
{
    const RunCase &c = GetParam();
    std::vector<qint64> ids;
    for (const TestInvoice &i : c.invoices) {
        // Each invoice gets its own amount, 10000 times its key, so a missing or doubled one shows
        // up in the balance total. Posting 1, 4 and 5 must give 100000.
        addInvoice(i.id, i.hasAmount ? QVariant(10000 * i.id) : QVariant(), i.items, i.customer);
        ids.push_back(i.id);
    }
    run_.failOnTry = c.failOnTry;
    // A lambda cannot capture a member by reference under its own name, so a local reference
    // stands in for it.
    TestRun &run = run_;
    const std::unique_ptr<core::DocumentPosting> posting = core::postingBy(
        *db(), [&run](store::Database &db, qint64 id) { return postTestInvoice(db, id, run); });
    std::vector<int> progress;
    const core::PostingResult r
        = core::runPosting(*db(), *posting, ids, [&](int done) { progress.push_back(done); });

    EXPECT_EQ(postedIds(), c.posted);
    // Skipping empty parts matters when nothing is posted: splitting an empty string would
    // otherwise give one part and expect 1.
    EXPECT_EQ(r.posted, int(QString::fromLatin1(c.posted).split(u' ', Qt::SkipEmptyParts).size()));
    EXPECT_EQ(r.rows, c.rows);
    // Takes the texts for comparison and at the same time checks that each note's number agrees
    // with the one in its text.
    const auto texts = [](const std::vector<core::PostingNote> &notes) {
        std::vector<QString> t;
        for (const core::PostingNote &n : notes) {
            t.push_back(n.text);
            EXPECT_TRUE(n.text.startsWith(QStringLiteral("单据 %1:").arg(n.document)))
                << n.text.toStdString();
        }
        return t;
    };
    const auto expected = [](const std::vector<const char *> &lines) {
        std::vector<QString> t;
        for (const char *line : lines)
            t.push_back(QString::fromUtf8(line));
        return t;
    };
    EXPECT_EQ(texts(r.refused), expected(c.refused));
    EXPECT_EQ(texts(r.warnings), expected(c.warnings));
    EXPECT_EQ(r.error.has_value(), c.failedDocument != 0);
    if (r.error) {
        EXPECT_EQ(r.error->text(), "磁盘已满");
    }
    EXPECT_EQ(r.failedDocument, c.failedDocument);
    for (qint64 id : c.untried)
        EXPECT_EQ(run_.triesOf(id), 0) << id;
    // Redoing a batch must not move the progress backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(db()->transactionDepth(), 0);

    // Whole documents: a posted invoice has every movement and its amount in the balance, an
    // unposted one has neither.
    EXPECT_EQ(
        rowsText("SELECT ARInvoiceID FROM ARInv WHERE Posted = 1 AND"
                 " (SELECT count(*) FROM IHist h WHERE h.ARInvoiceID = ARInv.ARInvoiceID)"
                 " <> (SELECT count(*) FROM ARInvDet d WHERE d.ARInvoiceID = ARInv.ARInvoiceID)"
                 " ORDER BY ARInvoiceID"),
        "");
    EXPECT_EQ(rowsText("SELECT DISTINCT ARInvoiceID FROM IHist WHERE ARInvoiceID IN"
                       " (SELECT ARInvoiceID FROM ARInv WHERE Posted = 0) ORDER BY ARInvoiceID"),
        "");
    // The reported rows must be the movements really in the table, which also catches rows left by
    // a document posted twice.
    EXPECT_EQ(rowCount("IHist"), c.rows);
    // Holds when nothing was posted too: both sums are then NULL and are turned into 0.
    EXPECT_EQ(scalar("SELECT coalesce(sum(Balance), 0) FROM CBalance").toLongLong(),
        scalar("SELECT coalesce(sum(InvoiceAmount), 0) FROM ARInv WHERE Posted = 1").toLongLong());
}

// In the first case 3 writes a movement for item 10 before its empty line refuses it, so the 4
// rows come from 1, 4 and the two lines of 5. Where 3 fails, the error is planted on its first try
// alone: a second try would succeed, so naming 3 as failed shows that it is not tried again. In
// the last case the redo of 1 fails and nothing at all is listed.
INSTANTIATE_TEST_SUITE_P(Runs, PostingRun,
    ::testing::Values(RunCase { "RefusedBeforeAndAfterWritingAndWarned",
                          { { 1 }, { 2, false }, { 3, true, { 10, QVariant() } },
                              { 4, true, { 10 }, 7 }, { 5, true, { 10, 11 } } },
                          {}, "1 4 5", 4, { "单据 2: 没有金额", "单据 3: 商品编号未输入" },
                          { "单据 4: 客户不存在" }, 0, {} },
        RunCase { "ErrorStopsTheRunKeepingWholeDocuments",
            { { 1 }, { 2, true, { 10, 11 } }, { 3 }, { 4 } }, { { 3, { 1 } } }, "1 2", 3, {}, {}, 3,
            { 4 } },
        RunCase { "RefusalBeforeAnErrorIsListedOnceItsBatchCommits", { { 1 }, { 2, false }, { 3 } },
            { { 3, { 1 } } }, "1", 1, { "单据 2: 没有金额" }, {}, 3, {} },
        RunCase { "UndoneRefusalBeforeAnError", { { 1 }, { 2, true, { QVariant() } }, { 3 } },
            { { 3, { 1 } } }, "1", 1, { "单据 2: 商品编号未输入" }, {}, 3, {} },
        RunCase { "NothingOfABatchThatNeverCommittedIsListed",
            { { 1 }, { 2, true, { 10 }, 7 }, { 3, false }, { 4 } }, { { 4, { 1 } }, { 1, { 2 } } },
            "", 0, {}, {}, 1, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PostingFrame, ARunOfADeletedDocumentListsItWithItsReason)
{
    addInvoice(1);
    TestRun &run = run_;
    const std::unique_ptr<core::DocumentPosting> posting = core::postingBy(
        *db(), [&run](store::Database &db, qint64 id) { return postTestInvoice(db, id, run); });
    // 42 was never added, which looks to the posting just like an invoice deleted after it was
    // listed. This call also shows that the progress callback may be left out.
    const core::PostingResult r = core::runPosting(*db(), *posting, { 1, 42 });
    EXPECT_EQ(r.posted, 1);
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].document, 42);
    EXPECT_EQ(r.refused[0].reason, int(Gone));
    EXPECT_EQ(r.refused[0].text, "单据 42: 已经被删除");
}

// The test family as a small class that hears the run begin and each batch begin, as a family
// that reads ahead or reserves numbers does.
class HearingPosting final : public core::DocumentPosting
{
public:
    HearingPosting(store::Database &db, TestRun &run)
        : db_(db)
        , run_(run)
    { }

    // Gets the whole list once, before the first batch, which is when a family could read ahead.
    void runBegins(const std::vector<qint64> &documents) override
    {
        QStringList ids;
        for (qint64 id : documents)
            ids.append(QString::number(id));
        heard.append(QStringLiteral("run ") + ids.join(u' '));
    }
    void batchBegun() override { heard.append(QStringLiteral("batch")); }
    // The index is the document's place in the whole run, counted from 0. It does not start again
    // with a new batch, and a redone document keeps it.
    core::PostedDocument post(qint64 document, int index) override
    {
        heard.append(QStringLiteral("%1@%2").arg(document).arg(index));
        return postTestInvoice(db_, document, run_);
    }

    QStringList heard;

private:
    // Both are references, so the database and the record of tries must outlive this object.
    store::Database &db_;
    TestRun &run_;
};

TEST_F(PostingFrame, AFamilyClassHearsTheRunAndEveryBatchThatBegins)
{
    addInvoice(1);
    // The null item makes the posting refuse after it has marked the invoice, which is what forces
    // the rollback.
    addInvoice(2, 10000, { QVariant() });
    addInvoice(3);
    HearingPosting posting(*db(), run_);
    const core::PostingResult r = core::runPosting(*db(), posting, { 1, 2, 3 });
    // 2 is refused after writing: its batch is rolled back, 1 done again in a new one, and 3
    // goes on in a third.
    EXPECT_EQ(posting.heard.join(u'|'), "run 1 2 3|batch|1@0|2@1|batch|1@0|batch|3@2");
    EXPECT_EQ(r.posted, 2);
    EXPECT_EQ(postedIds(), "1 3");
}

// A dialog that cannot start, with the state that prevents it and the message expected, if there
// is one.
struct RefusalCase
{
    const char *name;
    int waiting;
    const char *openWindow; // an editor of the family, empty: none
    const char *message; // empty: none
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostingStart : public PostingFrame, public ::testing::WithParamInterface<RefusalCase>
{
};

// Whatever the reason for not starting, the dialog must end as rejected with no invoice tried.
TEST_P(PostingStart, ClosesWithCancelAndTouchesNothing)
{
    const RefusalCase &c = GetParam();
    for (int i = 1; i <= c.waiting; ++i)
        addInvoice(i);
    // Creating the form is enough to count as open; it is never shown. The pointer keeps it alive
    // while the dialog looks for it.
    std::unique_ptr<ui::Form> editor;
    // Tests the first character, so an empty string means that no editor is made.
    if (*c.openWindow)
        editor = std::make_unique<ui::Form>(QString::fromLatin1(c.openWindow));
    TestInvoicesPost dialog(db(), run_);
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    if (*c.message)
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    else
        EXPECT_TRUE(script.messages().empty());
    EXPECT_TRUE(run_.tried.empty());
    EXPECT_EQ(postedIds(), "");
}

// With nothing waiting the dialog closes without a message. The name ending in "_2" shows that a
// further window of the same editor blocks posting too, so an exact comparison of names would not
// do.
INSTANTIATE_TEST_SUITE_P(Refusals, PostingStart,
    ::testing::Values(RefusalCase { "NothingWaiting", 0, "", "" },
        RefusalCase { "EditorOpen", 1, "frmTestInvoice", "程序冲突...\r请关闭 '测试单据' 窗体" },
        RefusalCase {
            "SecondEditorOpen", 1, "frmTestInvoice_2", "程序冲突...\r请关闭 '测试单据' 窗体" }),
    [](const auto &info) { return std::string(info.param.name); });

// The table held elsewhere and the question that must come up for it.
struct LockCase
{
    const char *name;
    const char *held;
    const char *question;
};

void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostingLocks : public PostingFrame, public ::testing::WithParamInterface<LockCase>
{
};

// The other copy keeps its lock throughout, so Retry brings the same question again and Cancel
// ends the attempt.
TEST_P(PostingLocks, CancelReleasesWhatWasTakenAndPostsNothing)
{
    const LockCase &c = GetParam();
    addInvoice(1);
    OtherCopy other(dir(), QString::fromLatin1(c.held));
    TestInvoicesPost dialog(db(), run_);
    testsupport::MessageScript script;
    clickOK(script);
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    // Retry and Cancel answer the two questions; the third message reports the lock error and ends
    // the dialog.
    ASSERT_EQ(asked.size(), 3u) << "the question twice, then the lock error";
    EXPECT_EQ(asked[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(asked[0].defaultButton, Button::Retry);
    EXPECT_EQ(asked[2].kind, ui::MessageKind::Error);
    EXPECT_TRUE(run_.tried.empty());
    // Matters most when CBalance is the held table: ARInv has been locked by then and must be
    // released on the way out.
    EXPECT_FALSE(anyLockHeld());
}

INSTANTIATE_TEST_SUITE_P(Tables, PostingLocks,
    ::testing::Values(LockCase { "First", "ARInv", invoicesQuestion },
        LockCase { "Second", "CBalance", balancesQuestion }),
    [](const auto &info) { return std::string(info.param.name); });

// Answers the lock question with Retry once the other copy has finished.
class RetryAfterOtherCopy final : public ui::Prompter
{
public:
    explicit RetryAfterOtherCopy(OtherCopy &other)
        : other_(other)
        , previous_(ui::setPrompter(this))
    { }
    ~RetryAfterOtherCopy() override { ui::setPrompter(previous_); }
    ui::Button message(const ui::MessageRequest &request) override
    {
        asked.push_back(request.text);
        other_.quit();
        // Messages without a Retry button get Ok, so an unexpected one is recorded and the test
        // goes on to its comparison.
        return request.buttons.testFlag(Button::Retry) ? Button::Retry : Button::Ok;
    }
    // Runs no event loop: the click does the whole posting before it returns, and the result can
    // then be read.
    int exec(QDialog &dialog) override
    {
        dialog.show();
        static_cast<core::PostingDialog &>(dialog).btnOK->click();
        return dialog.result();
    }
    QStringList asked;

private:
    OtherCopy &other_;
    ui::Prompter *previous_;
};

// ARInv is free and is locked without a question; CBalance is refused once, and the retry gets it.
// Exactly one question may have been asked.
TEST_F(PostingFrame, RetryOnceTheOtherCopyIsDonePosts)
{
    addInvoice(1);
    OtherCopy other(dir(), QStringLiteral("CBalance"));
    TestInvoicesPost dialog(db(), run_);
    RetryAfterOtherCopy prompter(other);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(prompter.asked, QStringList { QString::fromUtf8(balancesQuestion) });
    EXPECT_EQ(postedIds(), "1");
    EXPECT_FALSE(anyLockHeld());
}

// Uses a clock of its own, so four seconds of progress are tested without waiting and the counts
// do not depend on the machine.
TEST(ProgressThrottle, SetsTheBarAFewDozenTimesASecondAndAlwaysTheLastStep)
{
    QProgressBar bar;
    bar.setRange(0, 100000);
    qint64 now = 0;
    int changes = 0;
    // Connected after the range is set, so only changes made by the steps are counted.
    QObject::connect(&bar, &QProgressBar::valueChanged, [&changes] { ++changes; });
    core::ProgressThrottle throttle(&bar, 25, [&now] { return now; });
    // 100,000 steps over 4 seconds: one step every 40 microseconds.
    for (int done = 1; done <= 100000; ++done) {
        // Milliseconds in whole numbers: step 25 is at 1 and step 100000 at 4000, so many steps
        // share one time.
        now = qint64(done) * 4 / 100;
        throttle.step(done);
    }
    EXPECT_EQ(bar.value(), 100000);
    // Four seconds at 25 updates each make 100; the margin of 2 allows for the first and last step
    // and for rounding.
    EXPECT_LE(changes, 4 * 25 + 2);
    EXPECT_GE(changes, 4 * 25 - 2);
    // The throttle's own count must agree with the changes that the bar really made.
    EXPECT_EQ(throttle.updates(), changes);

    // A run that stops short shows where it stopped once flushed.
    bar.setValue(0);
    // With the clock standing still, the first step shows at once and the second is held back, so
    // the bar stays at 1 until flush hands over the 2.
    core::ProgressThrottle stopped(&bar, 25, [] { return qint64(0); });
    stopped.step(1);
    stopped.step(2);
    EXPECT_EQ(bar.value(), 1);
    stopped.flush();
    EXPECT_EQ(bar.value(), 2);
}

} // namespace
