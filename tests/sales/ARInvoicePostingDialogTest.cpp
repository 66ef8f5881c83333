// The sales invoice posting dialog: its texts, what it counts, its refusals, its locks held by
// another copy (Cancel and Retry), and its registration under the list's names.
#include "ARInvoicePostingFixture.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/ARInvoicesPostForm.h"
#include "sales/SalesModule.h"
#include "store/Database.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/Form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace salestest;
using ui::Button;

namespace {

class InvoicePostingDialog : public InvoicePostingFixture
{
protected:
    // This only queues the click, which happens when execute() brings the dialog up, so it has to
    // be called before execute(). The cast holds for dialogs derived from core::PostingDialog
    // only.
    static void clickOK(testsupport::MessageScript &script)
    {
        script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
    }
    // The four tables are those the lock cases below block one at a time. The tests ask this after
    // success and refusal alike, since neither may leave a lock behind.
    bool anyLockHeld() const
    {
        for (const char *table : { "JVCtl", "ARInv", "CBalance", "IBalance" }) {
            if (db()->isTableLocked(table))
                return true;
        }
        return false;
    }
};

TEST_F(InvoicePostingDialog, PostsThePrintedInvoicesAndListsTheRefused)
{
    // Amounts and prices are in cents. Two at 5.00 match the 10.00 of INV1, while INV2 claims 9.99
    // for a line of 10.00 and is refused for the -0.01.
    addInvoice(1, "INV1", 1, 1000, { { item::average, 2, 500 } });
    addInvoice(2, "INV2", 1, 999, { { item::service, 1, 1000 } });
    addInvoice(3, "INV3", 1, 1000, { { item::service, 1, 1000 } }, {}, false);
    sales::TfrmARInvoicesPost dialog(db());
    EXPECT_EQ(dialog.objectName(), "frmARInvoicesPost");
    EXPECT_EQ(dialog.windowTitle(), "销售单据 登帐");
    // The unprinted invoice is not counted.
    EXPECT_EQ(dialog.lblRecordCount->text(), "2 张已打印销售单据登帐");

    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);

    // One refused invoice does not undo the others: the dialog is accepted with one posted and
    // lists the refused one in a single message.
    EXPECT_EQ(dialog.postingResult().posted, 1);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].text,
        "下列销售单据没有登帐:\r销售单据 INV2: 单据金额与明细和税的合计相差 -0.01");
    EXPECT_TRUE(posted(1));
    EXPECT_FALSE(posted(2));
    EXPECT_FALSE(posted(3));
    // The bar counts the invoices handled, the refused one included.
    EXPECT_EQ(dialog.ProgressBar1->value(), 2);
    // The voucher carries the day of posting, not the invoice's own date of 2026-04-15.
    EXPECT_EQ(scalar("SELECT TransDate FROM JV WHERE ARInvoiceID = 1").toString(),
        QDate::currentDate().toString(Qt::ISODate));
    EXPECT_FALSE(anyLockHeld());
    expectBooksAgree();
}

TEST_F(InvoicePostingDialog, RefusesWhileAnyCopyOfTheEditorIsOpen)
{
    addInvoice(1, "INV1", 1, 1000, { { item::service, 1, 1000 } });
    for (const char *editorName : { "frmARInvoice", "frmARInvoice_1", "frmARInvoice_3" }) {
        // The refusal goes by the window's name, so an empty form that is never shown will do.
        // Just one exists per turn; with only _3 open, the search must not stop at the missing
        // lower numbers.
        ui::Form editor { QString::fromLatin1(editorName) };
        sales::TfrmARInvoicesPost dialog(db());
        testsupport::MessageScript script;
        clickOK(script);
        EXPECT_EQ(dialog.execute(), QDialog::Rejected) << editorName;
        EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 '销售单据' 窗体");
        EXPECT_FALSE(posted(1));
        EXPECT_FALSE(anyLockHeld());
    }
}

struct LockCase
{
    const char *table;
    const char *question;
};

// googletest finds this overload by the argument's namespace and prints the table name for a
// failing case instead of raw bytes.
void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.table;
}

class InvoicePostingLocks : public InvoicePostingDialog,
                            public ::testing::WithParamInterface<LockCase>
{
};

TEST_P(InvoicePostingLocks, CancelWritesAndHoldsNothing)
{
    const LockCase &c = GetParam();
    addInvoice(1, "INV1", 1, 1000, { { item::average, 2, 500 } });
    testsupport::OtherCopyLocks other(dir());
    ASSERT_TRUE(other.tryLockTable(QString::fromLatin1(c.table), store::LockMode::Exclusive));
    sales::TfrmARInvoicesPost dialog(db());
    testsupport::MessageScript script;
    clickOK(script);
    // The other copy still holds its lock at the Retry, so the same question comes back and the
    // Cancel answers it.
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 3u) << "the question twice, then the lock error";
    EXPECT_EQ(asked[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(asked[0].defaultButton, Button::Retry);
    EXPECT_FALSE(posted(1));
    EXPECT_EQ(rowCount("JV"), 0);
    // Even the voucher counter must have no row, so cancelling uses up no voucher number.
    EXPECT_EQ(rowCount("JVCtl"), 0);
    // The other copy still holds its lock at this point; only locks of this test's own database
    // count.
    EXPECT_FALSE(anyLockHeld());
}

INSTANTIATE_TEST_SUITE_P(Tables, InvoicePostingLocks,
    ::testing::Values(LockCase { "JVCtl", "无法打开凭证控制数据库表." },
        LockCase { "ARInv", "无法锁上单据数据库表... t该表正在被另一任务更新." },
        LockCase { "CBalance", "无法锁上客户结算数据库表... 改变正在被另一任务更新." },
        LockCase { "IBalance", "无法锁上商品结算表... 该表正在被另一任务更新." }),
    [](const auto &info) { return std::string(info.param.table); });

// Answers the lock question with Retry once the other copy has let go.
class RetryAfterOtherCopy final : public ui::Prompter
{
public:
    // Installs itself as the prompter and keeps the one before, which the destructor puts back.
    // The lock holder is taken by reference, so the caller's pointer must outlive this object and
    // becomes null at the first message.
    explicit RetryAfterOtherCopy(std::unique_ptr<testsupport::OtherCopyLocks> &other)
        : other_(other)
        , previous_(ui::setPrompter(this))
    { }
    ~RetryAfterOtherCopy() override { ui::setPrompter(previous_); }
    ui::Button message(const ui::MessageRequest &request) override
    {
        asked.push_back(request.text);
        // Every message lets the lock go before it is answered, so a Retry finds the table free.
        // Resetting an empty pointer does nothing, so later messages do no harm.
        other_.reset();
        return request.buttons.testFlag(Button::Retry) ? Button::Retry : Button::Ok;
    }
    // No event loop runs: the click does the whole posting before it returns, and the result can
    // be read at once.
    int exec(QDialog &dialog) override
    {
        dialog.show();
        static_cast<core::PostingDialog &>(dialog).btnOK->click();
        return dialog.result();
    }
    QStringList asked;

private:
    std::unique_ptr<testsupport::OtherCopyLocks> &other_;
    ui::Prompter *previous_;
};

TEST_F(InvoicePostingDialog, RetryOnceTheOtherCopyLetsGoPosts)
{
    addInvoice(1, "INV1", 1, 1000, { { item::average, 2, 500 } });
    auto other = std::make_unique<testsupport::OtherCopyLocks>(dir());
    ASSERT_TRUE(other->tryLockTable(u"JVCtl", store::LockMode::Exclusive));
    sales::TfrmARInvoicesPost dialog(db());
    RetryAfterOtherCopy prompter(other);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    // Exactly one question: the first Retry succeeds, and no other message follows.
    EXPECT_EQ(prompter.asked, QStringList { QStringLiteral("无法打开凭证控制数据库表.") });
    EXPECT_TRUE(posted(1));
    EXPECT_FALSE(anyLockHeld());
}

TEST_F(InvoicePostingDialog, IsRegisteredUnderItsNameWithTheOpenersOfItsWords)
{
    core::ModuleContext context;
    context.setCompanySource([this] { return db(); });
    sales::registerModule(context);
    core::Registry &registry = context.registry();
    // The registry returns the window as a plain QWidget which the test then owns; the cast proves
    // its real type.
    std::unique_ptr<QWidget> dialog(registry.createWindow(u"frmARInvoicesPost"));
    ASSERT_NE(dynamic_cast<sales::TfrmARInvoicesPost *>(dialog.get()), nullptr);
    EXPECT_TRUE(registry.hasDocumentOpener(QStringLiteral("销售"), QStringLiteral("单据")));
    // The empty type has an opener of its own, so the source word alone is enough to open an
    // invoice.
    EXPECT_TRUE(registry.hasDocumentOpener(QStringLiteral("销售"), QString()));
}

} // namespace
