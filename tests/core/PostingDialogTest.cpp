// The posting dialog frame, tried on a small posting made for these tests: it marks the waiting
// sales invoices posted and refuses those without an amount. And the progress bar's throttle.
#include "core/PostingDialog.h"
#include "core/ProgressThrottle.h"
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
#include <memory>

using ui::Button;

namespace {

const char *const invoicesQuestion = "无法锁上单据数据库表... t该表正在被另一任务更新.";
const char *const balancesQuestion = "无法锁上客户结算数据库表... 改变正在被另一任务更新.";

core::PostingFamily testPosting()
{
    core::PostingFamily f;
    f.formName = QStringLiteral("frmTestInvoicesPost");
    f.caption = QStringLiteral("测试单据 登帐");
    f.countText = QStringLiteral("%1 张测试单据登帐");
    f.editorFormName = QStringLiteral("frmTestInvoice");
    f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '测试单据' 窗体");
    f.locks = { { QStringLiteral("ARInv"), QString::fromUtf8(invoicesQuestion) },
        { QStringLiteral("CBalance"), QString::fromUtf8(balancesQuestion) } };
    f.refusedHeading = QStringLiteral("下列测试单据没有登帐:");
    return f;
}

class TestInvoicesPost : public core::PostingDialog
{
public:
    explicit TestInvoicesPost(store::DatabasePtr db)
        : core::PostingDialog(testPosting(), std::move(db))
    {
        std::vector<qint64> ids;
        store::Statement st = database()->prepare(
            "SELECT ARInvoiceID FROM ARInv WHERE Posted = 0 ORDER BY ARInvoiceID");
        while (st.step())
            ids.push_back(st.columnInt64(0));
        setDocuments(std::move(ids));
    }
    std::vector<qint64> tried;

protected:
    std::optional<QString> postDocument(qint64 id) override
    {
        tried.push_back(id);
        // Marked posted first, as the postings do: a refusal must take this back.
        database()->exec("UPDATE ARInv SET Posted = 1 WHERE ARInvoiceID = ?", { id });
        if (id == 99)
            throw store::Error(store::code::engine, QStringLiteral("磁盘已满"));
        store::Statement amount
            = database()->prepare("SELECT InvoiceAmount IS NULL FROM ARInv WHERE ARInvoiceID = ?");
        amount.bind(1, id);
        if (amount.step() && amount.columnInt64(0) != 0)
            return QStringLiteral("单据 %1: 没有金额").arg(id);
        return std::nullopt;
    }
};

// A table lock held by another copy of the program: locks of its own conflict with the
// program's connection as another process's would.
class OtherCopy
{
public:
    OtherCopy(const QString &companyDir, const QString &table)
        : lock_(std::make_unique<testsupport::OtherCopyLocks>(companyDir))
    {
        EXPECT_TRUE(lock_->tryLockTable(table, store::LockMode::Exclusive));
    }
    void quit() { lock_.reset(); }

private:
    std::unique_ptr<testsupport::OtherCopyLocks> lock_;
};

class PostingFrame : public testsupport::CompanyFixture
{
protected:
    void addInvoice(qint64 id, QVariant amount = 10000)
    {
        db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, InvoiceAmount, Posted)"
                   " VALUES (?, ?, ?, 0)",
            { id, QString::number(id), amount });
    }
    QString postedIds() const
    {
        QStringList ids;
        store::Statement st
            = db()->prepare("SELECT ARInvoiceID FROM ARInv WHERE Posted = 1 ORDER BY ARInvoiceID");
        while (st.step())
            ids.append(QString::number(st.columnInt64(0)));
        return ids.join(u' ');
    }
    bool anyLockHeld() const
    {
        return db()->isTableLocked("ARInv") || db()->isTableLocked("CBalance");
    }
    static void clickOK(testsupport::MessageScript &script)
    {
        script.dialog([](QDialog &d) { static_cast<TestInvoicesPost &>(d).btnOK->click(); });
    }
};

TEST_F(PostingFrame, PostsWhatItCanAndListsTheRefusedUndone)
{
    addInvoice(1);
    addInvoice(2, QVariant());
    addInvoice(3);
    TestInvoicesPost dialog(db());
    EXPECT_EQ(dialog.windowTitle(), "测试单据 登帐");
    EXPECT_EQ(dialog.lblRecordCount->text(), "3 张测试单据登帐");
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(postedIds(), "1 3");
    EXPECT_EQ(dialog.outcome().posted, 2);
    EXPECT_EQ(dialog.ProgressBar1->value(), 3);
    EXPECT_EQ(script.lastMessage().text, "下列测试单据没有登帐:\r单据 2: 没有金额");
    EXPECT_FALSE(anyLockHeld());
}

TEST_F(PostingFrame, AnErrorMidwayKeepsWhatWasPostedAndEndsWithOk)
{
    addInvoice(1);
    addInvoice(99);
    addInvoice(100);
    TestInvoicesPost dialog(db());
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted) << "the locks were had";
    EXPECT_EQ(postedIds(), "1") << "the failed document whole undone, the rest not tried";
    EXPECT_EQ(std::count(dialog.tried.begin(), dialog.tried.end(), 100), 0) << "not tried";
    EXPECT_EQ(script.lastMessage().text, "磁盘已满");
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
    EXPECT_FALSE(anyLockHeld());
}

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

TEST_P(PostingStart, ClosesWithCancelAndTouchesNothing)
{
    const RefusalCase &c = GetParam();
    for (int i = 1; i <= c.waiting; ++i)
        addInvoice(i);
    std::unique_ptr<ui::Form> editor;
    if (*c.openWindow)
        editor = std::make_unique<ui::Form>(QString::fromLatin1(c.openWindow));
    TestInvoicesPost dialog(db());
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    if (*c.message)
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    else
        EXPECT_TRUE(script.messages().empty());
    EXPECT_TRUE(dialog.tried.empty());
    EXPECT_EQ(postedIds(), "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, PostingStart,
    ::testing::Values(RefusalCase { "NothingWaiting", 0, "", "" },
        RefusalCase { "EditorOpen", 1, "frmTestInvoice", "程序冲突...\r请关闭 '测试单据' 窗体" },
        RefusalCase {
            "SecondEditorOpen", 1, "frmTestInvoice_2", "程序冲突...\r请关闭 '测试单据' 窗体" }),
    [](const auto &info) { return std::string(info.param.name); });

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

TEST_P(PostingLocks, CancelReleasesWhatWasTakenAndPostsNothing)
{
    const LockCase &c = GetParam();
    addInvoice(1);
    OtherCopy other(dir(), QString::fromLatin1(c.held));
    TestInvoicesPost dialog(db());
    testsupport::MessageScript script;
    clickOK(script);
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 3u) << "the question twice, then the lock error";
    EXPECT_EQ(asked[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(asked[0].defaultButton, Button::Retry);
    EXPECT_EQ(asked[2].kind, ui::MessageKind::Error);
    EXPECT_TRUE(dialog.tried.empty());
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
        return request.buttons.testFlag(Button::Retry) ? Button::Retry : Button::Ok;
    }
    int exec(QDialog &dialog) override
    {
        dialog.show();
        static_cast<TestInvoicesPost &>(dialog).btnOK->click();
        return dialog.result();
    }
    QStringList asked;

private:
    OtherCopy &other_;
    ui::Prompter *previous_;
};

TEST_F(PostingFrame, RetryOnceTheOtherCopyIsDonePosts)
{
    addInvoice(1);
    OtherCopy other(dir(), QStringLiteral("CBalance"));
    TestInvoicesPost dialog(db());
    RetryAfterOtherCopy prompter(other);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(prompter.asked, QStringList { QString::fromUtf8(balancesQuestion) });
    EXPECT_EQ(postedIds(), "1");
    EXPECT_FALSE(anyLockHeld());
}

TEST(ProgressThrottle, SetsTheBarAFewDozenTimesASecondAndAlwaysTheLastStep)
{
    QProgressBar bar;
    bar.setRange(0, 100000);
    qint64 now = 0;
    int changes = 0;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&changes] { ++changes; });
    core::ProgressThrottle throttle(&bar, 25, [&now] { return now; });
    // 100,000 steps over 4 seconds: one step every 40 microseconds.
    for (int done = 1; done <= 100000; ++done) {
        now = qint64(done) * 4 / 100;
        throttle.step(done);
    }
    EXPECT_EQ(bar.value(), 100000);
    EXPECT_LE(changes, 4 * 25 + 2);
    EXPECT_GE(changes, 4 * 25 - 2);
    EXPECT_EQ(throttle.updates(), changes);

    // A run that stops short shows where it stopped once flushed.
    bar.setValue(0);
    core::ProgressThrottle stopped(&bar, 25, [] { return qint64(0); });
    stopped.step(1);
    stopped.step(2);
    EXPECT_EQ(bar.value(), 1);
    stopped.flush();
    EXPECT_EQ(bar.value(), 2);
}

} // namespace
