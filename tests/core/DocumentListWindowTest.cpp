// The document list window, tried on a small list family made for these tests: "测试单据" over
// the sales invoice tables (ARInv with its lines in ARInvDet), posted by setting Posted.
#include "core/DocumentListWindow.h"
#include "core/FilterDialogBase.h"
#include "core/FindDialogBase.h"
#include "core/ModuleContext.h"
#include "core/PostingDialog.h"
#include "core/PostingRun.h"
#include "core/TypeTree.h"
#include "core/WindowCommands.h"
#include "store/DocumentDelete.h"
#include "store/Error.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/Errors.h"
#include "ui/Messages.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using ui::Button;

namespace {

// Both questions stand here because testPosting() hands them to the window and the lock tests
// compare the prompts with them. A wording changed in one place alone would break those
// comparisons.
const char *const invoicesQuestion = "无法锁定测试单据表... 该表正在被另一任务更新.";
const char *const balancesQuestion = "无法锁定客户余额表... 该表正在被另一任务更新.";

// Builds a posting small enough to check by one column. Marking a document sets Posted and touches
// no balance, yet CBalance is among the tables to lock, which gives the tests a second lock to
// wait for.
core::PostingFamily testPosting()
{
    core::PostingFamily f;
    f.formName = QStringLiteral("frmTestInvoicesPost");
    f.caption = QStringLiteral("测试单据 登帐");
    f.countText = QStringLiteral("%1 张测试单据登帐");
    // The order counts: testList() passes the same list to the window for its delete. When two
    // copies take tables in one shared order, neither can hold the table the other wants next
    // while waiting for it. The text beside a table is what the user is asked when that table is
    // held elsewhere.
    f.locks = { { QStringLiteral("ARInv"), QString::fromUtf8(invoicesQuestion) },
        { QStringLiteral("CBalance"), QString::fromUtf8(balancesQuestion) } };
    // The keys are read out completely and the statement ends with this function, so no read of
    // ARInv is still open when the posting updates that table. An empty result means nothing
    // waits, and closing the list then offers no posting.
    f.documents = [](store::Database &db) {
        std::vector<qint64> ids;
        store::Statement st
            = db.prepare(QStringLiteral("SELECT ARInvoiceID FROM ARInv WHERE Posted = 0"));
        while (st.step())
            ids.push_back(st.columnInt64(0));
        return ids;
    };
    // postingBy() wraps a function for one document into a whole posting. The key is bound as a
    // parameter, and the returned PostedDocument stays at its defaults because this posting has
    // nothing further to report.
    f.posting = [](store::Database &db) {
        return core::postingBy(db, [](store::Database &d, qint64 id) {
            d.exec(QStringLiteral("UPDATE ARInv SET Posted = 1 WHERE ARInvoiceID = ?"), { id });
            return core::PostedDocument {};
        });
    };
    return f;
}

// The baseline family for the tests. Each call builds a new value, so a test can alter its own
// family through makeList() without affecting another.
core::DocumentListFamily testList()
{
    core::DocumentListFamily f;
    f.formName = QStringLiteral("frmTestInvoices");
    f.caption = QStringLiteral("测试单据");
    f.table = QStringLiteral("ARInv");
    f.tableName = QStringLiteral("tblARInv");
    f.dataSourceName = QStringLiteral("dsARInv");
    f.keyField = QStringLiteral("ARInvoiceID");
    // Line tables carry the header's key field, here ARInvoiceID, and that is how a delete finds
    // the lines to take along with a header.
    f.lineTables = { QStringLiteral("ARInvDet") };
    // This index puts the latest date first. With invoices 1, 2 and 3 the list opens as 1003,
    // 1002, 1001, and many tests rely on the newest invoice being the first row.
    f.index = QStringLiteral("InvoiceDateInvoiceNoDESC");
    f.columns = { ui::GridColumn(QStringLiteral("InvoiceNo"), QStringLiteral("单据编号"), 80) };
    f.outstanding = true;
    // The mark goes into the caption while the view is on, and the clause is joined to whatever
    // filter the dialog has set. Owing <> 0 lets through credits as well as debts.
    f.outstandingMark = QStringLiteral("未收");
    f.outstandingFilter = QStringLiteral("Owing <> 0");
    // The first entry names the same index as f.index, so it is the one found checked when the
    // list opens.
    f.sorts = { { QStringLiteral("mnuSortDate"), QStringLiteral("日期(&D)"),
                    QStringLiteral("InvoiceDateInvoiceNoDESC"), {}, {} },
        { QStringLiteral("mnuSortNumber"), QStringLiteral("编号(&I)"), QStringLiteral("InvoiceNo"),
            {}, {} } };
    f.helpMenuText = QStringLiteral("测试单据 帮助(&H)");
    f.helpCaption = QStringLiteral("测试单据 帮助");
    f.helpText = QStringLiteral("测试单据的帮助。");
    f.showNew = [](const store::DatabasePtr &, const core::ModuleContext *) {};
    f.showDocument = [](const store::DatabasePtr &, qint64, const core::ModuleContext *) {};
    f.deleteQuestion = [](const store::Dataset &d) {
        return QStringLiteral("删除单据 '") + d.fieldByName(QStringLiteral("InvoiceNo"))->asString()
            + QStringLiteral("'?");
    };
    // A family refuses a delete by throwing. The window calls this after the user has confirmed,
    // so the refusal comes as a second message behind the question, and the rows stay.
    f.checkDelete = [](const store::Dataset &d) {
        if (d.fieldByName(QStringLiteral("TimeInvoice"))->asBool())
            throw ui::UserError(QStringLiteral("单据通过时间表自动创建不能删除"));
    };
    // Gives the text for a document found to be posted. A record list sets this to nullptr and
    // supplies deleteRecord instead, as the record test below does.
    f.postedRefusal = [](const store::Dataset &d) {
        return QStringLiteral("无法删除单据 '")
            + d.fieldByName(QStringLiteral("InvoiceNo"))->asString()
            + QStringLiteral("'...\r该单据已经过帐");
    };
    // A new dialog is made for each posting. Returning nullptr is allowed too: the command then
    // says the posting is not available, and closing the list asks nothing.
    f.makePostDialog = [](const store::DatabasePtr &db) {
        return std::make_unique<core::PostingDialog>(testPosting(), db);
    };
    // Taken from the posting family instead of being written again, so that the delete and the
    // posting cannot drift apart in tables, order or wording.
    f.postingLocks = testPosting().locks;
    return f;
}

class DocumentListTest : public testsupport::CompanyFixture
{
protected:
    // The id decides number and date together: id 7 becomes InvoiceNo 1007 dated 2024-03-07.
    // Sorting by date and by number therefore agree on which invoice is later. CustomerID is not
    // set, and the filter tests use that as the row without a customer.
    void addInvoice(qint64 id, bool posted = false, qint64 owing = 0, bool timeInvoice = false)
    {
        db()->exec(QStringLiteral("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, InvoiceDate, Owing, "
                                  "Posted, TimeInvoice) VALUES (?, ?, ?, ?, ?, ?)"),
            { id, QString::number(1000 + id),
                QStringLiteral("2024-03-%1").arg(id, 2, 10, QLatin1Char('0')), owing,
                posted ? 1 : 0, timeInvoice ? 1 : 0 });
        // Two lines for each header make the outcome of a delete plain: 2 means the lines were
        // left alone, 0 that they went, and 1 would be a delete stopped half way.
        for (int seq = 1; seq <= 2; ++seq)
            db()->exec(QStringLiteral(
                           "INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity) VALUES (?, ?, 1)"),
                { id, seq });
    }
    int lines(qint64 id) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM ARInvDet WHERE ARInvoiceID = ?"), { id })
            .toInt();
    }
    int headers(qint64 id) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM ARInv WHERE ARInvoiceID = ?"), { id })
            .toInt();
    }
    // The change is applied to the family before it is moved into the window, so the window is
    // built from the altered settings. Without a change the list is the plain one of testList().
    std::unique_ptr<core::DocumentListWindow> makeList(
        const std::function<void(core::DocumentListFamily &)> &change = {})
    {
        core::DocumentListFamily f = testList();
        // An empty std::function throws when called, and the default argument is an empty one.
        if (change)
            change(f);
        return std::make_unique<core::DocumentListWindow>(std::move(f), db());
    }
};

// Commands shown -------------------------------------------------------------------------------

struct CommandsCase
{
    const char *name;
    std::function<void(core::DocumentListFamily &)> change;
    // Object names of actions, looked up as children of the window.
    QStringList shown;
    QStringList hidden;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name in failure
// messages. Without it the struct would be shown as raw bytes.
void PrintTo(const CommandsCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListCommands : public DocumentListTest, public ::testing::WithParamInterface<CommandsCase>
{
};

TEST_P(ListCommands, ShowsWhatTheFamilyNames)
{
    const CommandsCase &c = GetParam();
    std::unique_ptr<core::DocumentListWindow> list = makeList(c.change);
    // This looks for the existence of the action, not for its visibility. An action that was
    // created and then hidden would count as shown here.
    for (const QString &name : c.shown)
        EXPECT_TRUE(list->findChild<QAction *>(name)) << name.toStdString();
    for (const QString &name : c.hidden)
        EXPECT_FALSE(list->findChild<QAction *>(name)) << name.toStdString();
}

// The last argument turns the case name into part of the test name, so names must be unique within
// the suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Families, ListCommands,
    ::testing::Values(
        CommandsCase { "Everything", {},
            { "mnuNew", "mnuEdit", "mnuDelete", "mnuFind", "mnuPost", "mnuFilter", "mnuOutstanding",
                "mnuSortDate", "mnuSortNumber", "mnuRefresh", "mnuHelp", "btnFind", "mnuPrint" },
            { "btnPost", "btnPrint" } },
        CommandsCase { "NoFindNoOutstandingNoHelp",
            [](core::DocumentListFamily &f) {
                f.find = false;
                f.outstanding = false;
                f.helpMenuText.clear();
            },
            { "mnuNew", "mnuFilter", "btnFilter" },
            { "mnuFind", "btnFind", "mnuOutstanding", "mnuHelp" } },
        CommandsCase { "PostAndPrintOnTheToolBar",
            [](core::DocumentListFamily &f) { f.toolBarPostAndPrint = true; },
            { "btnPost", "btnPrint" }, {} },
        CommandsCase { "FamilyCommand",
            [](core::DocumentListFamily &f) {
                // The function to run is left empty because this case looks for the menu entry and
                // does not trigger it.
                f.commands.push_back({ QStringLiteral("mnuCustomer"), QStringLiteral("客户(&C)"),
                    QStringLiteral("客户"), {} });
            },
            { "mnuCustomer" }, {} }),
    [](const auto &info) { return std::string(info.param.name); });

// Caption and filter ---------------------------------------------------------------------------

TEST_F(DocumentListTest, CaptionMarksFollowTheChecks)
{
    const struct
    {
        bool outstanding;
        bool filtered;
        const char *caption;
    } cases[] = {
        { false, false, "测试单据" },
        { true, false, "测试单据〖未收〗" },
        { false, true, "测试单据〖筛选〗" },
        { true, true, "测试单据〖未收,筛选〗" },
    };
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    // One window passes through the four states in turn, so a mark must also disappear again: the
    // third case drops the outstanding mark that the second one set.
    for (const auto &c : cases) {
        // setChecked() does not emit triggered(), so the checks change here without the commands
        // running. FormShow() is then called directly to bring the caption in line with them.
        list->mnuOutstanding->setChecked(c.outstanding);
        list->mnuFilter->setChecked(c.filtered);
        list->FormShow();
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    }
}

TEST_F(DocumentListTest, DialogFilterAndOutstandingViewCombine)
{
    // The three invoices differ so that each combination gives its own result: 1 is open but
    // settled, 2 is posted and owing, 3 is open and owing.
    addInvoice(1, false, 0);
    addInvoice(2, true, 50000);
    addInvoice(3, false, 70000);
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    // Walks the table in its current order and under its current filter, so the text shows both at
    // once. The walk leaves the table behind its last row.
    auto shown = [&] {
        QStringList out;
        store::Table *t = list->table();
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("InvoiceNo"))->asString();
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(shown(), "1003 1002 1001");

    list->mnuOutstanding->trigger(); // checks it, then applies it
    EXPECT_EQ(shown(), "1003 1002");
    EXPECT_EQ(list->windowTitle(), "测试单据〖未收〗");

    list->applyFilter(QStringLiteral("(Posted = false)"));
    // Once there are two parts, the outstanding clause gets its own brackets and follows the
    // dialog's text. Invoice 2 falls to the first part and invoice 1 to the second, which leaves
    // 1003.
    EXPECT_EQ(list->filterText(), "(Posted = false) AND (Owing <> 0)");
    EXPECT_EQ(shown(), "1003");
    EXPECT_EQ(list->windowTitle(), "测试单据〖未收,筛选〗");

    // Taking the outstanding view away must keep the dialog's filter. Invoices 1 and 3 are both
    // unposted, so 1001 comes back while the posted 1002 stays out.
    list->mnuOutstanding->trigger();
    EXPECT_EQ(shown(), "1003 1001");
    EXPECT_EQ(list->windowTitle(), "测试单据〖筛选〗");

    // An empty text removes the dialog's filter, and the window unchecks mnuFilter itself, since
    // the check is what puts the filter mark in the caption.
    list->applyFilter(QString());
    EXPECT_EQ(shown(), "1003 1002 1001");
    EXPECT_EQ(list->windowTitle(), "测试单据");
    EXPECT_FALSE(list->mnuFilter->isChecked());
}

TEST_F(DocumentListTest, SortEntriesAreOneChoice)
{
    addInvoice(1);
    addInvoice(2);
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    auto *byDate = list->findChild<QAction *>(QStringLiteral("mnuSortDate"));
    auto *byNumber = list->findChild<QAction *>(QStringLiteral("mnuSortNumber"));
    EXPECT_TRUE(byDate->isChecked());
    byNumber->trigger();
    EXPECT_EQ(list->table()->indexName(), "InvoiceNo");
    // Numbers ascend under this index, so the row read is 1001. Under the date index the first row
    // would be 1002, which is how a sort that changed the check mark alone would be noticed.
    EXPECT_EQ(list->table()->fieldByName(QStringLiteral("InvoiceNo"))->asString(), "1001");
    EXPECT_TRUE(byNumber->isChecked());
    EXPECT_FALSE(byDate->isChecked());
}

// Delete ------------------------------------------------------------------------------------------

struct DeleteCase
{
    const char *name;
    bool posted;
    bool timeInvoice;
    // The answer given to the delete question. Even the refused cases answer Ok, because both
    // refusals come after the confirmation.
    Button answer;
    const char *refusal; // empty: none
    bool deleted;
};

void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListDelete : public DocumentListTest, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(ListDelete, AsksRefusesOrTakesTheLinesAlong)
{
    const DeleteCase &c = GetParam();
    addInvoice(7, c.posted, 0, c.timeInvoice);
    // A second document with lines of its own shows that the delete is limited to the key of the
    // chosen one.
    addInvoice(8);
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    // Invoice 8 is dated later and stands first, so without this step the delete would be aimed at
    // the wrong document. The test stops here if the row is not found.
    ASSERT_TRUE(list->locateKey(7));
    testsupport::MessageScript script;
    script.answer(c.answer);
    list->mnuDelete->trigger();
    const std::vector<ui::MessageRequest> asked = script.messages();
    // front() on an empty vector is undefined, so the test must end here if nothing was asked.
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked.front().text, "删除单据 '1007'?");
    // Looks at the first character: an empty text means no refusal is expected, and then the
    // question must have been the one message.
    if (*c.refusal) {
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.refusal));
    } else {
        EXPECT_EQ(asked.size(), 1u);
    }
    EXPECT_EQ(headers(7), c.deleted ? 0 : 1);
    EXPECT_EQ(lines(7), c.deleted ? 0 : 2);
    EXPECT_EQ(lines(8), 2) << "another document's lines stay";
}

// For example, Posted confirms with Ok and is then refused, so header 1007 and its two lines are
// still there. Unposted gives the same answer and ends with no header and no lines.
INSTANTIATE_TEST_SUITE_P(Rules, ListDelete,
    ::testing::Values(DeleteCase { "Unposted", false, false, Button::Ok, "", true },
        DeleteCase { "NotConfirmed", false, false, Button::Cancel, "", false },
        DeleteCase {
            "Posted", true, false, Button::Ok, "无法删除单据 '1007'...\r该单据已经过帐", false },
        DeleteCase {
            "FamilyRefuses", false, true, Button::Ok, "单据通过时间表自动创建不能删除", false }),
    [](const auto &info) { return std::string(info.param.name); });

// A list of records that are never posted deletes through its own routine: asked first, the
// list re-read after a refusal as after a delete, the posting path never taken.
TEST_F(DocumentListTest, RecordListDeletesThroughItsOwnRoutine)
{
    // Key 0 is used on purpose: it is a real key here, and a window that took 0 for no record
    // would fail to delete it. The invoice is also posted, which would stop the delete of a
    // document.
    addInvoice(0, true);
    addInvoice(8);
    std::vector<qint64> asked;
    std::unique_ptr<core::DocumentListWindow> list = makeList([&](core::DocumentListFamily &f) {
        f.filter = false;
        f.postedRefusal = nullptr;
        // The routine gets the window and the key of the current row. It does its own writing, and
        // by throwing it refuses just as checkDelete does.
        f.deleteRecord = [&](core::DocumentListWindow &l, qint64 key) {
            asked.push_back(key);
            if (key == 8)
                throw ui::UserError(QStringLiteral("不能删除"));
            l.database()->exec(QStringLiteral("DELETE FROM ARInv WHERE ARInvoiceID = ?"), { key });
        };
    });
    EXPECT_FALSE(list->mnuFilter->isVisible());
    EXPECT_FALSE(list->btnFilter->isVisible());
    {
        // Each delete has a script in a block of its own, so answers and messages of the refused
        // one cannot be mistaken for those of the next.
        testsupport::MessageScript script;
        script.answer(Button::Ok);
        ASSERT_TRUE(list->locateKey(8));
        list->mnuDelete->trigger();
        EXPECT_EQ(script.lastMessage().text, "不能删除");
    }
    {
        testsupport::MessageScript script;
        script.answer(Button::Ok);
        ASSERT_TRUE(list->locateKey(0));
        list->mnuDelete->trigger();
    }
    // Both keys arrived, in the order of the deletes, so a refusal for 8 did not hinder the later
    // delete of 0.
    EXPECT_EQ(asked, (std::vector<qint64> { 8, 0 }));
    EXPECT_EQ(headers(0), 0) << "a posted flag means nothing to a record list";
    EXPECT_EQ(headers(8), 1);
    // Counts the rows of the list's own table, which shows that it no longer offers the deleted
    // record.
    EXPECT_EQ(list->table()->recordCount(), 1);
}

TEST_F(DocumentListTest, ADeleteThatFailsPartWayLeavesDocumentAndLines)
{
    addInvoice(7);
    // The lines go first; a line table that cannot be written stops the delete after them.
    const store::DocumentTables tables { QStringLiteral("ARInv"), QStringLiteral("ARInvoiceID"),
        { QStringLiteral("ARInvDet"), QStringLiteral("NoSuchLines") } };
    // ARInvDet is written before NoSuchLines fails, so the two lines are already deleted inside
    // the transaction when the error comes. Finding them again below shows that the work was
    // rolled back, and depth 0 that no transaction was left open.
    EXPECT_THROW(store::deleteUnpostedDocument(*db(), tables, 7), store::Error);
    EXPECT_EQ(headers(7), 1);
    EXPECT_EQ(lines(7), 2);
    EXPECT_EQ(db()->transactionDepth(), 0);
}

// Another copy posting while the list deletes: the delete waits for the posting's locks before it
// writes anything, holding no transaction that the posting would wait for in turn.
class PostingElsewhere final : public ui::Prompter
{
public:
    // The object takes the table under another copy's name and makes itself the prompter for its
    // lifetime. Anything the window asks from then on arrives in message(), until the destructor
    // puts the previous prompter back.
    PostingElsewhere(const store::DatabasePtr &db, const QString &dir, const QString &table,
        std::function<void()> postingDone)
        : db_(db)
        , other_(std::make_unique<testsupport::OtherCopyLocks>(dir))
        , postingDone_(std::move(postingDone))
        , previous_(ui::setPrompter(this))
    {
        // EXPECT is needed here because the ASSERT macros return from the function, which
        // GoogleTest does not support in a constructor.
        EXPECT_TRUE(other_->tryLockTable(table, store::LockMode::Exclusive));
    }
    ~PostingElsewhere() override { ui::setPrompter(previous_); }
    ui::Button message(const ui::MessageRequest &request) override
    {
        asked.push_back(request.text);
        // Retry is offered by the lock question alone among the messages these cases meet. The
        // delete question and a refusal have no such button and are acknowledged with Ok.
        if (!request.buttons.testFlag(Button::Retry))
            return Button::Ok;
        // Read while the window is still waiting, before anything is released. A depth above 0
        // would mean the delete holds writes that the other copy might be waiting for.
        transactionWhileWaiting = db_->transactionDepth();
        // The posting finishes and lets go of its tables.
        if (postingDone_)
            postingDone_();
        // Destroying the other copy's locks lets go of the table, so the Retry returned next can
        // succeed.
        other_.reset();
        return Button::Retry;
    }
    int exec(QDialog &) override { return QDialog::Rejected; }

    QStringList asked;
    // Stays at -1 if no lock question came, which the comparison with 0 would report as a failure.
    int transactionWhileWaiting = -1;

private:
    store::DatabasePtr db_;
    std::unique_ptr<testsupport::OtherCopyLocks> other_;
    std::function<void()> postingDone_;
    ui::Prompter *previous_;
};

TEST_F(DocumentListTest, DeleteWaitsForAPostingsLocksInItsOrder)
{
    const struct
    {
        const char *held;
        bool posts; // the other copy's run posts the document
        const char *question;
        const char *refusal;
    } cases[] = {
        { "ARInv", false, invoicesQuestion, "" },
        { "CBalance", false, balancesQuestion, "" },
        { "ARInv", true, invoicesQuestion, "无法删除单据 '1007'...\r该单据已经过帐" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        // The cases share one database, so what the previous case left behind is removed before
        // invoice 7 is added again.
        db()->exec(QStringLiteral("DELETE FROM ARInvDet"));
        db()->exec(QStringLiteral("DELETE FROM ARInv"));
        addInvoice(7);
        std::unique_ptr<core::DocumentListWindow> list = makeList();
        ASSERT_TRUE(list->locateKey(7));
        // With a short timeout a held table soon leads to the question instead of a long wait.
        db()->setBusyTimeout(50);
        // Declared after the list and so destroyed before it, which puts the previous prompter
        // back at the end of each case.
        PostingElsewhere other(db(), dir(), QString::fromLatin1(c.held), [&] {
            if (c.posts)
                db()->exec(QStringLiteral("UPDATE ARInv SET Posted = 1 WHERE ARInvoiceID = 7"));
        });
        // guarded() turns an error thrown by the command into a message. That is how the refusal
        // of the third case ends up as the last text in other.asked.
        ui::guarded([&] { list->mnuDeleteClick(); });
        // Entry 0 is the delete question and entry 1 the lock question, so two entries must exist
        // before the next line may index them.
        ASSERT_GE(other.asked.size(), 2u);
        EXPECT_EQ(other.asked[1], QString::fromUtf8(c.question));
        EXPECT_EQ(other.transactionWhileWaiting, 0) << "no write held while waiting";
        if (*c.refusal) {
            EXPECT_EQ(other.asked.back(), QString::fromUtf8(c.refusal));
        }
        EXPECT_EQ(headers(7), c.posts ? 1 : 0);
        EXPECT_EQ(lines(7), c.posts ? 2 : 0);
    }
}

TEST_F(DocumentListTest, CancelWhileAPostingHoldsTheTablesDeletesNothing)
{
    addInvoice(7);
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    ASSERT_TRUE(list->locateKey(7));
    db()->setBusyTimeout(50);
    testsupport::OtherCopyLocks other(dir());
    // CBalance is second in the lock order, so the delete already holds ARInv when the question
    // appears. Cancelling must give that first lock back, which the last check of this test looks
    // at.
    ASSERT_TRUE(other.tryLockTable(u"CBalance", store::LockMode::Exclusive));
    testsupport::MessageScript script;
    // Ok confirms the delete and Cancel gives up waiting for the table. guarded() then reports the
    // resulting lock error as the third message and returns false.
    script.answer(Button::Ok).answer(Button::Cancel);
    EXPECT_FALSE(ui::guarded([&] { list->mnuDeleteClick(); }));
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 3u) << "the delete question, the lock question, the lock error";
    EXPECT_EQ(asked[1].text, QString::fromUtf8(balancesQuestion));
    EXPECT_EQ(asked[1].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(headers(7), 1);
    EXPECT_EQ(lines(7), 2);
    EXPECT_FALSE(db()->isTableLocked(QStringLiteral("ARInv"))) << "the tables taken are let go";
}

// Posting offered on close ---------------------------------------------------------------------

// The editors a list opens get the list's module context: their pickers and rights come from it.
TEST_F(DocumentListTest, EditorsGetTheListsContext)
{
    addInvoice(3);
    core::ModuleContext context;
    std::vector<std::pair<qint64, const core::ModuleContext *>> opened;
    std::unique_ptr<core::DocumentListWindow> list = makeList([&](core::DocumentListFamily &f) {
        f.showNew = [&](const store::DatabasePtr &, const core::ModuleContext *c) {
            // The new command has no key to pass, so -1 stands for it in the record of calls.
            opened.emplace_back(-1, c);
        };
        f.showDocument = [&](const store::DatabasePtr &, qint64 id, const core::ModuleContext *c) {
            opened.emplace_back(id, c);
        };
    });
    list->setContext(&context);
    list->show();
    list->mnuNewClick();
    list->mnuEditClick();
    ASSERT_EQ(opened.size(), 2u);
    // The casts give both sides the same pair type: the stored pointer is to a const context,
    // while &context alone would not be.
    EXPECT_EQ(
        opened[0], std::make_pair(qint64(-1), static_cast<const core::ModuleContext *>(&context)));
    EXPECT_EQ(
        opened[1], std::make_pair(qint64(3), static_cast<const core::ModuleContext *>(&context)));
}

TEST_F(DocumentListTest, ClosingOffersThePostingOnlyWhenDocumentsWait)
{
    for (const bool waiting : { false, true }) {
        SCOPED_TRACE(waiting);
        db()->exec(QStringLiteral("DELETE FROM ARInvDet"));
        db()->exec(QStringLiteral("DELETE FROM ARInv"));
        // Posted is the opposite of waiting: in the first round the invoice is posted and the
        // query for waiting documents finds none, in the second it finds one.
        addInvoice(1, !waiting);
        std::unique_ptr<core::DocumentListWindow> list = makeList();
        list->show();
        testsupport::MessageScript script;
        // A dialog is scripted just for the round that should show one. It is turned down, and
        // close() must still succeed: declining the posting does not keep the list open.
        if (waiting)
            script.dialog(QDialog::Rejected);
        EXPECT_TRUE(list->close());
        EXPECT_FALSE(list->isVisible());
        if (waiting) {
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked().front().dialogName, "frmTestInvoicesPost");
        } else {
            EXPECT_TRUE(script.asked().empty());
        }
    }
}

TEST_F(DocumentListTest, PostCommandRunsThePostingThenWhatFollowsIt)
{
    addInvoice(1);
    int followed = 0;
    std::unique_ptr<core::DocumentListWindow> list = makeList([&](core::DocumentListFamily &f) {
        f.afterPosting = [&](const store::DatabasePtr &) { ++followed; };
    });
    testsupport::MessageScript script;
    // The cast holds because testList() makes a core::PostingDialog. Calling its OK handler runs
    // the posting inside the scripted dialog, before the command goes on to afterPosting and the
    // re-read.
    script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOKClick(); });
    list->mnuPost->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Posted FROM ARInv WHERE ARInvoiceID = 1")).toInt(), 1);
    EXPECT_EQ(followed, 1);
    // The query above proves the write to the database. This reads the list's own row, which would
    // still say false if the list had not been refreshed after the posting.
    EXPECT_EQ(list->table()->fieldByName(QStringLiteral("Posted"))->asBool(), true) << "re-read";
}

TEST_F(DocumentListTest, APostingNoModuleOffersYetIsSaidByTheCommandAndSkippedOnClose)
{
    addInvoice(1);
    std::unique_ptr<core::DocumentListWindow> list = makeList([](core::DocumentListFamily &f) {
        // The invoice is still unposted, so a document does wait. The silence on closing below
        // therefore comes from the missing dialog and not from an empty list.
        f.makePostDialog = [](const store::DatabasePtr &) { return nullptr; };
    });
    list->show();
    testsupport::MessageScript script;
    list->mnuPost->trigger();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, core::notAvailableText());
    // Clears the message of the command, so that what follows counts only what closing brings up.
    script.clearLog();
    EXPECT_TRUE(list->close());
    EXPECT_TRUE(script.asked().empty());
}

TEST_F(DocumentListTest, FamilyCommandsSitInTheirMenuAndFollowTheRow)
{
    addInvoice(1, false, 0);
    addInvoice(2, false, 50000);
    std::vector<QString> ran;
    std::unique_ptr<core::DocumentListWindow> list = makeList([&](core::DocumentListFamily &f) {
        f.printCaption = QStringLiteral("打印列表(&P)...");
        core::ListCommand printOne(
            QStringLiteral("mnuPrintOne"), QStringLiteral("打印选择单据(&S)..."),
            QStringLiteral("打印..."), [&](core::DocumentListWindow &) { ran.push_back("one"); },
            core::ListMenu::File);
        // With a name for the pop-up the command gets a second action there, besides the one in
        // the File menu. Both run the same function.
        printOne.popupName = QStringLiteral("popPrintOne");
        core::ListCommand setup(
            QStringLiteral("mnuSetup"), QStringLiteral("设置(&I)..."), {},
            [](core::DocumentListWindow &) {}, core::ListMenu::File);
        // An invisible command is still created and keeps its place in the menu, so it appears
        // among the names below while isVisible() is false.
        setup.visible = false;
        // Only in the pop-up, and only for a row that owes something.
        core::ListCommand owing(QStringLiteral("popOwing"), {}, QStringLiteral("未收"),
            [&](core::DocumentListWindow &) { ran.push_back("owing"); });
        // Asked again when the current row changes. Invoice 2 owes something and enables the
        // command, invoice 1 owes nothing and disables it.
        owing.enabled = [](const core::DocumentListWindow &l) {
            return l.table()->fieldByName(QStringLiteral("Owing"))->asMoney() != Money();
        };
        f.commands = { printOne, setup, owing };
    });
    EXPECT_EQ(list->mnuPrint->text(), "打印列表(&P)...");
    QMenu *file = list->MainMenu1->actions().front()->menu();
    QStringList fileNames;
    for (QAction *a : file->actions())
        fileNames << a->objectName();
    // The two spaces in a row come from the separator before Exit, an action whose object name is
    // empty.
    EXPECT_EQ(fileNames.join(' '), "mnuPrint mnuPrintOne mnuSetup  mnuExit");
    EXPECT_FALSE(list->findChild<QAction *>(QStringLiteral("mnuSetup"))->isVisible());
    auto *popPrintOne = list->findChild<QAction *>(QStringLiteral("popPrintOne"));
    ASSERT_TRUE(popPrintOne);
    EXPECT_TRUE(list->PopupMenu1->actions().contains(popPrintOne));
    auto *owing = list->findChild<QAction *>(QStringLiteral("popOwing"));
    ASSERT_TRUE(owing);
    EXPECT_FALSE(list->findChild<QAction *>(QStringLiteral("mnuOwing")));

    list->table()->first(); // invoice 2, owing
    EXPECT_TRUE(owing->isEnabled());
    list->table()->next(); // invoice 1, settled
    EXPECT_FALSE(owing->isEnabled());
    // Back to the owing invoice first, because trigger() does nothing on a disabled action and
    // popOwing would then be missing from the record.
    list->table()->first();
    popPrintOne->trigger();
    owing->trigger();
    EXPECT_EQ(ran, (std::vector<QString> { "one", "owing" }));
}

TEST_F(DocumentListTest, AConditionBesideTheTextFiltersOnItsOwnAndWithTheOutstandingView)
{
    addInvoice(1, false, 0);
    addInvoice(2, true, 50000);
    addInvoice(3, false, 70000);
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    auto shown = [&] {
        QStringList out;
        store::Table *t = list->table();
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("InvoiceNo"))->asString();
        return out.join(QLatin1Char(' '));
    };
    // Invoices 1 and 2, as a party's currency would pick them, bound and never pasted.
    const store::FilterSql oneAndTwo { QStringLiteral("\"ARInvoiceID\" IN (?, ?)"),
        { qint64(1), qint64(2) } };
    list->applyFilter(QString(), oneAndTwo);
    EXPECT_EQ(list->filterText(), "");
    EXPECT_TRUE(list->mnuFilter->isChecked()) << "a condition alone is a filter";
    EXPECT_EQ(list->windowTitle(), "测试单据〖筛选〗");
    EXPECT_EQ(shown(), "1002 1001");

    list->mnuOutstanding->trigger();
    EXPECT_EQ(list->filterText(), "Owing <> 0") << "alone, the outstanding clause is bare";
    // Of invoices 1 and 2 only the second owes anything. Invoice 3 owes too but is kept out by the
    // condition.
    EXPECT_EQ(shown(), "1002");

    list->applyFilter(QStringLiteral("(Posted = false)"), oneAndTwo);
    EXPECT_EQ(list->filterText(), "(Posted = false) AND (Owing <> 0)");
    // Nothing is left: invoice 1 is settled, invoice 2 is posted, and invoice 3 is not in the
    // condition.
    EXPECT_EQ(shown(), "");

    // Unchecked as the main menu does: the condition goes with the dialog's filter.
    list->mnuFilter->setChecked(false);
    // Unchecking through setChecked() runs no command, so the handler is called to work out the
    // filter again. It finds mnuFilter off and drops text and condition, while the outstanding
    // view stays on and shows the owing invoices 3 and 2.
    list->mnuOutstandingClick();
    EXPECT_TRUE(list->filterCondition().isEmpty());
    EXPECT_EQ(shown(), "1003 1002");
}

// Rights ---------------------------------------------------------------------------------------

// A command that names a right asks it through the list's context before it runs, from the menu,
// the tool bar and the pop-up alike; refused, it does nothing. The others ask nothing.
TEST_F(DocumentListTest, CommandsThatNameARightRunOnlyWhenItIsGranted)
{
    addInvoice(1, false, 100);
    int opened = 0;
    int customers = 0;
    std::unique_ptr<core::DocumentListWindow> list = makeList([&](core::DocumentListFamily &f) {
        f.showNew = [&](const store::DatabasePtr &, const core::ModuleContext *) { ++opened; };
        f.commands.push_back({ QStringLiteral("mnuCustomer"), QStringLiteral("客户(&C)"),
            QStringLiteral("客户"), [&](core::DocumentListWindow &) { ++customers; } });
        // Rights are given by the name of the menu action. The tool bar button btnNew is not
        // listed, yet it must ask for the right of mnuNew.
        f.commandRights = { { QStringLiteral("mnuNew"), { "ARInvoices", "销售单据" } },
            { QStringLiteral("mnuPost"), { "ARInvoicesPost", "销售单据 登帐" } },
            { QStringLiteral("mnuOutstanding"), { "ARInvoices", "未收" } },
            { QStringLiteral("mnuCustomer"), { "Customers", "客户" } } };
    });
    QStringList asked;
    bool granted = false;
    // The context asks this function for a right. It notes the request and answers with the
    // current value of granted, which is held by reference so that the test can switch it later.
    core::ModuleContext context({}, [&](const QString &right, const QString &description) {
        asked << right + QLatin1Char(' ') + description;
        return granted;
    });
    list->setContext(&context);
    list->show();
    QAction *customer = list->findChild<QAction *>(QStringLiteral("mnuCustomer"));
    ASSERT_NE(customer, nullptr);

    testsupport::MessageScript script;
    const struct
    {
        QAction *action;
        const char *right;
    } commands[] = { { list->mnuNew, "ARInvoices 销售单据" },
        { list->btnNew, "ARInvoices 销售单据" }, { list->mnuPost, "ARInvoicesPost 销售单据 登帐" },
        { list->mnuOutstanding, "ARInvoices 未收" }, { customer, "Customers 客户" } };
    for (const auto &c : commands) {
        // Emptied before each command, so the comparison below also fails if a command asks twice
        // or asks for a further right.
        asked.clear();
        c.action->trigger();
        EXPECT_EQ(asked, QStringList { QString::fromUtf8(c.right) }) << c.right;
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(customers, 0);
    EXPECT_TRUE(script.asked().empty()) << "no posting dialog";
    // Qt flips a checkable action before it emits triggered(), so by the time the right is refused
    // the mark is already on. The window has to take it off again.
    EXPECT_FALSE(list->mnuOutstanding->isChecked()) << "a refused view leaves its mark off";
    EXPECT_TRUE(list->filterText().isEmpty());

    granted = true;
    asked.clear();
    list->mnuNew->trigger();
    customer->trigger();
    list->mnuOutstanding->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(customers, 1);
    EXPECT_TRUE(list->mnuOutstanding->isChecked());
    // One request for each of the three commands; the refresh and edit that follow must leave this
    // number as it is.
    EXPECT_EQ(asked.size(), 3);
    list->mnuRefresh->trigger();
    list->mnuEdit->trigger();
    EXPECT_EQ(asked.size(), 3) << "commands without a right ask nothing";

    // Without a context every right passes.
    list->setContext(nullptr);
    list->mnuNew->trigger();
    EXPECT_EQ(opened, 2);
}

} // namespace

// Filter and find dialogs -------------------------------------------------------------------------

namespace {

// Puts three kinds of choice side by side: one filled by a query, one with fixed items but no
// field, and one with fixed items and a field. Tests address them by position as 0, 1 and 2.
core::FilterCriteria testCriteria()
{
    core::FilterCriteria c;
    c.formName = QStringLiteral("frmTestInvoicesFilter");
    c.caption = QStringLiteral("测试单据 筛选");
    core::FilterChoice customer;
    customer.name = QStringLiteral("cboCustomer");
    customer.label = QStringLiteral("客户:");
    customer.field = QStringLiteral("CustomerID");
    // The first column is the key put into the clause, the second the text shown. The ORDER BY
    // fixes which combo index belongs to which customer.
    customer.query
        = QStringLiteral("SELECT CustomerID, CustomerName FROM Customer ORDER BY CustomerID");
    core::FilterChoice currency; // tested by the list row by row: no clause
    currency.name = QStringLiteral("cboCurrency");
    currency.label = QStringLiteral("金额:");
    currency.items = { QStringLiteral("人民币") };
    core::FilterChoice number;
    number.name = QStringLiteral("cboNumber");
    number.label = QStringLiteral("编号:");
    number.field = QStringLiteral("InvoiceNo");
    // The second item contains a quote and a piece that would read as a condition of its own if
    // the quote ended the value early.
    number.items = { QStringLiteral("1001"), QStringLiteral("O'Brien') OR (1 = 1") };
    // This box keeps its last choice when the dialog is shown again, while the customer box starts
    // empty at each showing.
    number.clearOnShow = false;
    c.choices = { customer, currency, number };
    // Used word for word when the "not posted" button is chosen.
    c.postedNoClause = QStringLiteral("(Posted <> true)");
    return c;
}

struct FilterTextCase
{
    const char *name;
    int customer; // index in the combo, -1: none
    int currency;
    int number;
    const char *posted; // "yes", "no", "all"
    const char *text;
    // The invoice has no customer, is not posted and is numbered 1001, so it is kept out by a
    // clause naming a customer or asking for posted documents.
    int rows; // of the one invoice (no customer, not posted) that the list then shows
};

void PrintTo(const FilterTextCase &c, std::ostream *os)
{
    *os << c.name;
}

class FilterText : public DocumentListTest, public ::testing::WithParamInterface<FilterTextCase>
{
};

} // namespace

TEST_P(FilterText, ClausesOfTheChoicesInOrder)
{
    const FilterTextCase &c = GetParam();
    // In key order, index 0 of the combo is customer 0 and index 1 is customer 12. Customer 0
    // makes sure that a key of 0 is not mistaken for an empty choice.
    db()->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) VALUES "
                              "(0, '0', '零'), (12, '12', '十二')"));
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    core::FilterDialogBase dialog(testCriteria(), db(), list.get(), list.get());
    dialog.choiceBox(0)->setCurrentIndex(c.customer);
    dialog.choiceBox(1)->setCurrentIndex(c.currency);
    dialog.choiceBox(2)->setCurrentIndex(c.number);
    const QString posted = QString::fromLatin1(c.posted);
    (posted == "yes"         ? dialog.optPostedYes
            : posted == "no" ? dialog.optPostedNo
                             : dialog.optPostedAll)
        ->setChecked(true);
    EXPECT_EQ(dialog.filterText(), QString::fromUtf8(c.text));

    // What the list makes of it: the text filters by bound values, a quote included.
    addInvoice(1);
    dialog.btnOKClick();
    EXPECT_EQ(list->filterText(), QString::fromUtf8(c.text));
    // A text turns the filter mark on, and an empty one leaves it off. This also holds for the
    // currency choice, which was made but contributes no clause.
    EXPECT_EQ(list->mnuFilter->isChecked(), *c.text != '\0');
    EXPECT_EQ(list->table()->isEmpty() ? 0 : 1, c.rows);
}

// In AQuoteStaysInItsValue the quote is doubled, so everything up to the last quote is one value
// compared with InvoiceNo. No invoice has that number, hence 0 rows. Had the value ended at the
// inner quote, the part 1 = 1 would have let the invoice through.
INSTANTIATE_TEST_SUITE_P(Choices, FilterText,
    ::testing::Values(FilterTextCase { "Nothing", -1, -1, -1, "all", "", 1 },
        FilterTextCase { "CurrencyAddsNoClause", -1, 0, -1, "all", "", 1 },
        FilterTextCase { "KeyZeroIsAKeyNotAnEmptyOne", 0, -1, -1, "all",
            "(CustomerID <> null AND CustomerID = 0)", 0 },
        FilterTextCase {
            "CustomerAndPosted", 1, -1, -1, "yes", "(CustomerID = 12) AND (Posted = true)", 0 },
        FilterTextCase { "NotPosted", -1, -1, -1, "no", "(Posted <> true)", 1 },
        FilterTextCase {
            "AQuoteStaysInItsValue", -1, -1, 1, "all", "(InvoiceNo = 'O''Brien'') OR (1 = 1')", 0 },
        FilterTextCase { "Everything", 1, 0, 0, "no",
            "(CustomerID = 12) AND (InvoiceNo = '1001') AND (Posted <> true)", 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DocumentListTest, AChoiceWithAConditionFiltersThroughTheListsQuery)
{
    db()->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, "
                              "CurrencyID) VALUES (12, '12', '十二', 2), (13, '13', '十三', 1)"));
    addInvoice(1);
    addInvoice(2);
    // Invoice 1 gets customer 12 + 1 - 1 = 12 and invoice 2 gets 12 + 2 - 1 = 13, so the two
    // invoices belong to customers with different currencies.
    db()->exec(QStringLiteral("UPDATE ARInv SET CustomerID = 12 + ARInvoiceID - 1"));
    core::FilterCriteria criteria = testCriteria();
    criteria.choices[1].items.clear();
    criteria.choices[1].query = QStringLiteral("SELECT 2, '美元' UNION SELECT 1, '人民币'");
    // A choice with a condition gives SQL and a bound key instead of a text clause. It can reach
    // into another table, here the customer's currency, which the filter text of a single table
    // could not express.
    criteria.choices[1].condition = [](const QVariant &key) {
        return store::FilterSql { QStringLiteral("\"CustomerID\" IN (SELECT \"CustomerID\" FROM "
                                                 "\"Customer\" WHERE \"CurrencyID\" = ?)"),
            { key.toLongLong() } };
    };
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    core::FilterDialogBase dialog(criteria, db(), list.get(), list.get());
    // Currency 2 belongs to customer 12, who has invoice 1001, so exactly that row is left.
    dialog.choose(1, qlonglong(2));
    EXPECT_EQ(dialog.filterText(), "");
    dialog.btnOKClick();
    EXPECT_TRUE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->table()->recordCount(), 1);
    EXPECT_EQ(list->table()->fieldByName(QStringLiteral("InvoiceNo"))->asString(), "1001");
    // An invalid QVariant takes the choice back. With no text and no condition left, OK removes
    // the filter and both invoices return.
    dialog.choose(1, QVariant());
    dialog.btnOKClick();
    EXPECT_FALSE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->table()->recordCount(), 2);
}

// A posted group given as a condition (a party's own flag) adds no text and filters through the
// query, alone or beside a choice's condition.
TEST_F(DocumentListTest, APostedGroupAsAConditionFiltersThroughTheListsQuery)
{
    addInvoice(1, false);
    addInvoice(2, true);
    addInvoice(3, false);
    core::FilterCriteria criteria = testCriteria();
    criteria.choices[1].items.clear();
    criteria.choices[1].query = QStringLiteral("SELECT 3, 'three' UNION SELECT 2, 'two'");
    // The condition excludes the chosen invoice, so its effect can be told apart from that of the
    // posted group and counted together with it.
    criteria.choices[1].condition = [](const QVariant &key) {
        return store::FilterSql { QStringLiteral("\"ARInvoiceID\" <> ?"), { key.toLongLong() } };
    };
    criteria.postedCondition = [](bool yes) {
        return store::FilterSql { QStringLiteral("\"Posted\" = ?"), { yes ? 1 : 0 } };
    };
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    core::FilterDialogBase dialog(criteria, db(), list.get(), list.get());
    const struct
    {
        const char *posted;
        QVariant notKey;
        // Worked out from invoices 1 and 3 unposted and 2 posted: "no" leaves 2 rows, "no" without
        // invoice 3 leaves 1, and "all" without invoice 3 leaves 2.
        int rows;
    } cases[]
        = { { "no", {}, 2 }, { "yes", {}, 1 }, { "no", 3, 1 }, { "all", 3, 2 }, { "all", {}, 3 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.posted) + " " + c.notKey.toString().toStdString());
        const QString posted = QString::fromUtf8(c.posted);
        (posted == "yes"         ? dialog.optPostedYes
                : posted == "no" ? dialog.optPostedNo
                                 : dialog.optPostedAll)
            ->setChecked(true);
        dialog.choose(1, c.notKey);
        EXPECT_EQ(dialog.filterText(), "");
        dialog.btnOKClick();
        // Three rows come up just in the case without any condition, so the count also tells
        // whether the filter mark should be on.
        EXPECT_EQ(list->mnuFilter->isChecked(), c.rows != 3);
        EXPECT_EQ(list->table()->recordCount(), c.rows);
    }
}

// A choice whose key 0 is a real key (a type 0) does not take the rows without a value for it.
TEST_F(DocumentListTest, ZeroIsAKeyLeavesRowsWithoutAValueOut)
{
    db()->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) VALUES "
                              "(0, '0', '零'), (12, '12', '十二')"));
    addInvoice(1); // no customer
    addInvoice(2);
    db()->exec(QStringLiteral("UPDATE ARInv SET CustomerID = 0 WHERE ARInvoiceID = 2"));
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    core::FilterCriteria criteria = testCriteria();
    core::FilterDialogBase dialog(criteria, db(), list.get(), list.get());
    // Key 0 needs the extra test against null, and key 12 does not. Without it the invoice that
    // has no customer could pass as one of customer 0.
    for (const auto &[key, text] : { std::pair { 0, "(CustomerID <> null AND CustomerID = 0)" },
             std::pair { 12, "(CustomerID = 12)" } }) {
        dialog.choose(0, key);
        EXPECT_EQ(dialog.filterText(), text);
    }
    // The loop ended on key 12, so 0 is chosen again before applying. Invoice 2 has customer 0 and
    // stays, invoice 1 has none and goes.
    dialog.choose(0, 0);
    dialog.btnOKClick();
    EXPECT_EQ(list->table()->recordCount(), 1);
    EXPECT_EQ(list->table()->fieldByName(QStringLiteral("ARInvoiceID"))->asLargeInt(), 2);
}

TEST_F(DocumentListTest, FilterDialogResetCancelAndShowing)
{
    db()->exec(QStringLiteral(
        "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) VALUES (12, '12', '十二')"));
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    core::FilterDialogBase dialog(testCriteria(), db(), list.get(), list.get());
    testsupport::MessageScript script;
    script.dialog([](QDialog &d) {
        auto &f = static_cast<core::FilterDialogBase &>(d);
        EXPECT_EQ(f.choiceBox(0)->currentIndex(), -1) << "each showing starts with no customer";
        f.choiceBox(0)->setCurrentIndex(0);
        f.choiceBox(2)->setCurrentIndex(0);
        f.optPostedNo->setChecked(true);
        f.btnOKClick();
    });
    dialog.execute();
    EXPECT_EQ(
        list->filterText(), "(CustomerID = 12) AND (InvoiceNo = '1001') AND (Posted <> true)");

    script.dialog([](QDialog &d) {
        auto &f = static_cast<core::FilterDialogBase &>(d);
        EXPECT_EQ(f.choiceBox(0)->currentIndex(), -1);
        // The customer box was emptied by the new showing, but the number box was set up with
        // clearOnShow false.
        EXPECT_EQ(f.choiceBox(2)->currentIndex(), 0) << "the number stays as chosen";
        f.btnResetClick();
        EXPECT_EQ(f.choiceBox(2)->currentIndex(), -1);
        EXPECT_TRUE(f.optPostedAll->isChecked());
        f.btnCancelClick();
    });
    dialog.execute();
    // The filter of the first showing is still in force: reset changed the boxes and Cancel left
    // without applying them.
    EXPECT_TRUE(list->mnuFilter->isChecked()) << "reset applies nothing";
    // Reset had set this box to -1. Cancel returns it to the state at the start of this showing,
    // index 0, and likewise the posted button.
    EXPECT_EQ(dialog.choiceBox(2)->currentIndex(), 0) << "Cancel puts back what was shown";
    EXPECT_TRUE(dialog.optPostedNo->isChecked());
}

core::FilterCriteria datedCriteria()
{
    core::FilterCriteria c = testCriteria();
    // Naming a date field is what gives the dialog its two date boxes; the criteria of the other
    // tests leave it out.
    c.dates = core::FilterDateRange { QStringLiteral("InvoiceDate") };
    return c;
}

struct DateRangeCase
{
    const char *name;
    const char *from;
    const char *to;
    const char *text;
    std::vector<qint64> shown;
};

void PrintTo(const DateRangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class FilterDates : public DocumentListTest, public ::testing::WithParamInterface<DateRangeCase>
{
};

// Invoices of 1, 2 and 3 March and one without a date; both ends belong to the range, and an
// open end leaves no undated invoice in.
TEST_P(FilterDates, EndsAreTakenAndAnUndatedDocumentIsInNoRange)
{
    const DateRangeCase &c = GetParam();
    for (qint64 id : { 1, 2, 3 })
        addInvoice(id);
    // Neither a date nor lines are given, so InvoiceDate is null in this row.
    db()->exec(QStringLiteral("INSERT INTO ARInv (ARInvoiceID, InvoiceNo) VALUES (9, '1009')"));
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    core::FilterDialogBase dialog(datedCriteria(), db(), list.get(), list.get());
    ASSERT_NE(dialog.editDateFrom, nullptr);
    dialog.editDateFrom->setText(QString::fromUtf8(c.from));
    dialog.editDateTo->setText(QString::fromUtf8(c.to));
    EXPECT_EQ(dialog.filterText(), QString::fromUtf8(c.text));
    dialog.btnOKClick();
    std::vector<qint64> shown;
    for (list->table()->first(); !list->table()->eof(); list->table()->next())
        shown.push_back(list->table()->fieldByName(QStringLiteral("ARInvoiceID"))->asLargeInt());
    // The list runs from the latest date to the earliest, while the expected keys are written in
    // ascending order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.shown);
}

// An upper end alone adds a test against null, because an undated row would otherwise pass as
// earlier than the end. OneDay also shows that blanks and slashes are accepted and written back as
// 2024-03-02. Reversed ends are not swapped; they simply match nothing.
INSTANTIATE_TEST_SUITE_P(Ranges, FilterDates,
    ::testing::Values(DateRangeCase { "Open", "", "", "", { 1, 2, 3, 9 } },
        DateRangeCase { "From", "2024-03-02", "", "(InvoiceDate >= '2024-03-02')", { 2, 3 } },
        DateRangeCase { "To", "", "2024-03-02",
            "(InvoiceDate <> null) AND (InvoiceDate <= '2024-03-02')", { 1, 2 } },
        DateRangeCase { "OneDay", " 2024/3/2 ", "2024-03-02",
            "(InvoiceDate >= '2024-03-02') AND (InvoiceDate <= '2024-03-02')", { 2 } },
        DateRangeCase { "Reversed", "2024-03-03", "2024-03-01",
            "(InvoiceDate >= '2024-03-03') AND (InvoiceDate <= '2024-03-01')", {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DocumentListTest, ADateThatIsNoDateRefusesOkAndResetAndCancelTakeTheRange)
{
    addInvoice(1);
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    core::FilterDialogBase dialog(datedCriteria(), db(), list.get(), list.get());
    testsupport::MessageScript script;
    script.dialog([&list](QDialog &d) {
        auto &f = static_cast<core::FilterDialogBase &>(d);
        // 2024 is a leap year, but its February ends on the 29th, so this text has the form of a
        // date without being one.
        f.editDateFrom->setText(QStringLiteral("2024-02-30"));
        f.btnOK->click();
        EXPECT_NE(f.result(), QDialog::Accepted) << "the dialog stays open";
        EXPECT_FALSE(list->mnuFilter->isChecked()) << "nothing is applied";
        // The same dialog is still open after the refusal, so a proper range can be set and
        // applied. An absent end leaves that side open and its clause out.
        f.setDateRange(QDate(2024, 3, 1), std::nullopt);
        EXPECT_EQ(f.editDateFrom->text(), QStringLiteral("2024-03-01"));
        f.btnOKClick();
    });
    dialog.execute();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("'2024-02-30' is not a valid date"));
    EXPECT_EQ(list->filterText(), QStringLiteral("(InvoiceDate >= '2024-03-01')"));

    script.dialog([](QDialog &d) {
        auto &f = static_cast<core::FilterDialogBase &>(d);
        EXPECT_EQ(f.dateFrom(), QDate(2024, 3, 1)) << "the range stays as applied";
        f.btnResetClick();
        EXPECT_TRUE(f.editDateFrom->text().isEmpty());
        EXPECT_EQ(f.dateTo(), std::nullopt);
        f.btnCancelClick();
    });
    dialog.execute();
    // Reset had emptied the box within the second showing. Cancel brings back the date that was
    // there when it opened, matching the filter still applied to the list.
    EXPECT_EQ(dialog.editDateFrom->text(), QStringLiteral("2024-03-01")) << "Cancel puts it back";
    EXPECT_EQ(list->filterText(), QStringLiteral("(InvoiceDate >= '2024-03-01')"));
}

// A type choice lists the kind's types by name; its clause takes that type alone, or with every
// type below it.
TEST_F(DocumentListTest, TypeChoicesTakeOneTypeOrItsBranch)
{
    // The choice stores a pointer to this kind, so it must outlive the criteria and the dialogs
    // made from them; static storage sees to that.
    static const core::TypeTreeKind customerTypes {
        .table = "CusType",
        .keyField = "CustomerTypeID",
        .parentField = "CT_parent",
        .nameField = "TypeName",
        .nameIndex = "TypeName1",
        .topIsOwnKey = false,
        .formName = "frmTestTypes",
        .caption = "类型",
        .helpContext = 0,
        .newName = "",
        .childSuffix = "",
        .helpItem = "",
        .helpText = "",
        .uses = {},
        .copiedFields = {},
        .reportTitle = "",
        .reportSql = "",
        .memberField = nullptr,
        .childrenReason = nullptr,
        .deleteKeyRunsCommand = false,
    };
    // Types 0 and 1 are at the top, 2 lies under 1 and 3 under 2. The names are given so that
    // their order differs from the order of the keys.
    db()->exec(QStringLiteral("INSERT INTO CusType (CustomerTypeID, CT_parent, TypeName) VALUES "
                              "(0, NULL, '零区'), (1, NULL, 'B区'), (2, 1, 'A区'), (3, 2, 'C区')"));
    for (const bool branch : { false, true }) {
        SCOPED_TRACE(branch);
        core::FilterCriteria criteria;
        criteria.formName = QStringLiteral("frmTestTypesFilter");
        core::FilterChoice type;
        type.name = QStringLiteral("cboCustomerType");
        type.label = QStringLiteral("客户类型:");
        type.field = QStringLiteral("CustomerTypeID");
        type.typeKind = &customerTypes;
        type.typeBranch = branch;
        criteria.choices = { type };
        criteria.posted = false;
        // No list is passed because the test just reads the clause and does not press OK.
        core::FilterDialogBase dialog(criteria, db(), nullptr);
        QStringList names;
        for (int i = 0; i < dialog.choiceBox(0)->count(); ++i)
            names << dialog.choiceBox(0)->itemText(i);
        EXPECT_EQ(names, (QStringList { "A区", "B区", "C区", "零区" }));

        dialog.choose(0, qint64(1));
        // Type 1 with its branch gives 1, 2 and 3: type 3 is included although its parent is 2, so
        // the search goes down more than one level. Without the branch, 1 stands alone.
        EXPECT_EQ(dialog.filterText(),
            branch ? QStringLiteral("(CustomerTypeID<>null and CustomerTypeID in (1, 2, 3))")
                   : QStringLiteral("(CustomerTypeID = 1)"));
        // Type 0 has nothing below it, so its branch is just itself. Both forms keep the test
        // against null, because a record without a type must not count as type 0.
        dialog.choose(0, qint64(0));
        EXPECT_EQ(dialog.filterText(),
            branch ? QStringLiteral("(CustomerTypeID<>null and CustomerTypeID in (0))")
                   : QStringLiteral("(CustomerTypeID <> null AND CustomerTypeID = 0)"));
    }
}

TEST_F(DocumentListTest, FindDialogLocatesOrRefusesAndEmptiesOnClose)
{
    addInvoice(1);
    addInvoice(2);
    std::unique_ptr<core::DocumentListWindow> list = makeList();
    core::FindCriteria c;
    c.formName = QStringLiteral("frmTestInvoicesFind");
    c.caption = QStringLiteral("测试单据 查询");
    c.fields = { { QStringLiteral("editInvoice"), QStringLiteral("单据编号:"), 10 } };
    c.locateField = QStringLiteral("InvoiceNo");
    c.notFound = [](const QString &text) {
        return QStringLiteral("单据 '") + text + QStringLiteral("' 未找到");
    };
    core::FindDialogBase find(c, list.get(), list.get());
    // Starts from a known row, 1002, so that the failed search can be seen to leave the position
    // alone and the successful one to move it.
    list->table()->first();
    ASSERT_EQ(list->table()->fieldByName(QStringLiteral("InvoiceNo"))->asString(), "1002");

    testsupport::MessageScript script;
    find.box(0)->setText(QStringLiteral("4711"));
    // A number that is not found is reported by an error, which guarded() shows and answers with
    // false. The cursor must still be on 1002 afterwards.
    EXPECT_FALSE(ui::guarded([&] { find.btnOKClick(); }));
    EXPECT_EQ(script.lastMessage().text, "单据 '4711' 未找到");
    EXPECT_EQ(list->table()->fieldByName(QStringLiteral("InvoiceNo"))->asString(), "1002");

    find.box(0)->setText(QStringLiteral("1001"));
    find.btnOKClick();
    EXPECT_EQ(list->table()->fieldByName(QStringLiteral("InvoiceNo"))->asString(), "1001");
    EXPECT_TRUE(find.box(0)->text().isEmpty()) << "closing empties the box";
}
