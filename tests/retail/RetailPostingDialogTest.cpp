// The retail invoice posting dialog: its texts, what it counts, its refusals while an editor is
// open, its locks held by another copy, and its registration with the printing dialog.
#include "RetailPostingFixture.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "retail/ARInvoicesPOSPostForm.h"
#include "retail/ARInvoicesPOSPrintForm.h"
#include "retail/RetailModule.h"
#include "store/Database.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/Form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace retailtest;
using ui::Button;

namespace {

class RetailPostingDialog : public RetailPostingFixture
{
protected:
    // Queue the click before calling execute(), which does not return until the dialog has ended.
    // The cast is unchecked, so the dialog handed to the script must be a core::PostingDialog.
    static void clickOK(testsupport::MessageScript &script)
    {
        script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
    }
    // Covers the same four tables as the lock cases below. Called once a dialog has ended, to show
    // that it let go of them whether it posted, refused or was cancelled.
    bool anyLockHeld() const
    {
        for (const char *table : { "JVCtl", "ARInvPOS", "BBalance", "IBalance" }) {
            if (db()->isTableLocked(table))
                return true;
        }
        return false;
    }
};

TEST_F(RetailPostingDialog, PostsThePrintedInvoicesAndListsTheRefused)
{
    // The lines come to 280.00; 6 % of 280.00 is 16.80 and 10 % of 200.00 is 20.00, so the amount
    // of 316.80 agrees and R1 posts.
    addInvoice(1, "R1", 1, 31680, twoTaxLines(), twoTaxes());
    // An amount of 9.99 against a line of 10.00 gives the -0.01 in the message; R2 is refused
    // without holding back R1.
    addInvoice(2, "R2", 1, 999, { { item::service, 1, 1000 } });
    // Not printed, so it is neither in the count of 2 nor in the list of refusals.
    addInvoice(3, "R3", 1, 1000, { { item::service, 1, 1000 } }, {}, false);
    retail::TfrmARInvoicesPOSPost dialog(db());
    EXPECT_EQ(dialog.objectName(), "frmARInvoicesPOSPost");
    EXPECT_EQ(dialog.windowTitle(), "零售单据 登帐");
    EXPECT_EQ(dialog.lblRecordCount->text(), "2 张已打印零售单据登帐");

    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);

    EXPECT_EQ(dialog.postingResult().posted, 1);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].text,
        "下列零售单据没有登帐:\r零售单据 R2: 单据金额与明细和税的合计相差 -0.01");
    EXPECT_TRUE(posted(1));
    EXPECT_FALSE(posted(2));
    EXPECT_FALSE(posted(3));
    // The voucher carries the day of posting, not the invoice date of 2026-04-15.
    EXPECT_EQ(scalar("SELECT TransDate FROM JV WHERE ARInvoicePOSID = 1").toString(),
        QDate::currentDate().toString(Qt::ISODate));
    EXPECT_FALSE(anyLockHeld());
    expectBooksAgree();
}

TEST_F(RetailPostingDialog, RefusesWhileAnyCopyOfTheRetailEditorIsOpenButNotTheSalesOne)
{
    addInvoice(1, "R1", 1, 1000, { { item::service, 1, 1000 } });
    // The bare name and the numbered copies must block alike. Each editor lives for one round
    // only, so every refusal comes from that one name, and the invoice stays unposted for the last
    // run.
    for (const char *editorName : { "frmARInvoicePOS", "frmARInvoicePOS_1", "frmARInvoicePOS_3" }) {
        ui::Form editor { QString::fromLatin1(editorName) };
        retail::TfrmARInvoicesPOSPost dialog(db());
        testsupport::MessageScript script;
        clickOK(script);
        EXPECT_EQ(dialog.execute(), QDialog::Rejected) << editorName;
        EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 '零售单据' 窗体");
        EXPECT_FALSE(posted(1));
        EXPECT_FALSE(anyLockHeld());
    }
    // This name is the beginning of the retail editor's name, so a check that matched on the
    // shorter prefix would wrongly refuse here.
    ui::Form salesEditor { QStringLiteral("frmARInvoice") };
    retail::TfrmARInvoicesPOSPost dialog(db());
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_TRUE(posted(1));
}

struct LockCase
{
    const char *table;
    const char *question;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// LockCase. Failures then show the table name instead of raw bytes.
void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.table;
}

class RetailPostingLocks : public RetailPostingDialog,
                           public ::testing::WithParamInterface<LockCase>
{
};

// The other copy keeps its lock for the whole test, so Retry runs into it again and brings the
// question back, and Cancel then gives up. The answers are queued in that order, after the click
// on OK.
TEST_P(RetailPostingLocks, CancelWritesAndHoldsNothing)
{
    const LockCase &c = GetParam();
    addInvoice(1, "R1", 1, 5000, { { item::average, 5, 1000 } });
    testsupport::OtherCopyLocks other(dir());
    ASSERT_TRUE(other.tryLockTable(QString::fromLatin1(c.table), store::LockMode::Exclusive));
    retail::TfrmARInvoicesPOSPost dialog(db());
    testsupport::MessageScript script;
    clickOK(script);
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 3u) << "the question twice, then the lock error";
    EXPECT_EQ(asked[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_FALSE(posted(1));
    EXPECT_EQ(rowCount("JV"), 0);
    // 0 is the balance SetUp wrote for buyer 1; a missing row would read -1.
    EXPECT_EQ(balanceCents(1), 0);
    EXPECT_FALSE(anyLockHeld());
}

// The table name becomes the suffix of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, RetailPostingLocks,
    ::testing::Values(LockCase { "JVCtl", "无法打开凭证控制数据库表." },
        LockCase { "ARInvPOS", "无法锁上单据数据库表... t该表正在被另一任务更新." },
        LockCase { "BBalance", "无法锁上客户结算数据库表... 改变正在被另一任务更新." },
        LockCase { "IBalance", "无法锁上商品结算表... 该表正在被另一任务更新." }),
    [](const auto &info) { return std::string(info.param.table); });

TEST_F(RetailPostingDialog, TheModuleRegistersThePostingAndPrintingDialogs)
{
    core::ModuleContext context;
    context.setCompanySource([this] { return db(); });
    retail::registerModule(context);
    core::Registry &registry = context.registry();
    std::unique_ptr<QWidget> post(registry.createWindow(u"frmARInvoicesPOSPost"));
    // dynamic_cast turns a null pointer into null, so a missing window fails here just as one of
    // another class does.
    EXPECT_NE(dynamic_cast<retail::TfrmARInvoicesPOSPost *>(post.get()), nullptr);
    std::unique_ptr<QWidget> print(registry.createWindow(u"frmARInvoicesPOSPrint"));
    EXPECT_NE(dynamic_cast<retail::TfrmARInvoicesPOSPrint *>(print.get()), nullptr);
}

} // namespace
