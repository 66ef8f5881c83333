// The cash-sale posting dialog: its texts and count, the refused listed, the refusal while an
// editor is open, and the locks it takes.
#include "CashSaleFixture.h"

#include "sales/ARInvoicesPAYPostForm.h"
#include "sales/CashSalePosting.h"
#include "store/Database.h"
#include "support/MessageScript.h"
#include "ui/Form.h"

#include <QLabel>
#include <QPushButton>

using namespace salestest;

namespace cashsaledialogtest {

class CashSalePostingDialog : public CashSaleFixture
{
protected:
    // Queues the click on OK for the next dialog, so it must be called before execute(). The
    // script passes a plain QDialog, and the cast holds only for a dialog derived from
    // core::PostingDialog.
    static void clickOK(testsupport::MessageScript &script)
    {
        script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
    }
};

TEST_F(CashSalePostingDialog, PostsThePrintedSalesAndListsTheRefused)
{
    // One sale that can post, one whose bank has no ledger account, and one not printed. The first
    // sells 2 at 5.00, which makes 10.00, with 9.00 due after discount.
    addCashSale(1, "10001", 1, bank::home, 1000, 90000, { { item::average, 2, 500 } });
    addCashSale(2, "10002", 1, bank::noAccount, 1000, 100000, { { item::service, 1, 1000 } });
    addCashSale(3, "10003", 1, bank::home, 1000, 100000, { { item::service, 1, 1000 } }, false);
    sales::TfrmARInvoicesPAYPost dialog(db());
    EXPECT_EQ(dialog.objectName(), "frmARInvoicesPAYPost");
    EXPECT_EQ(dialog.windowTitle(), "现款销售单据 登帐");
    // The count covers printed sales 1 and 2, including the one that posting will refuse; sale 3
    // is left out.
    EXPECT_EQ(dialog.lblRecordCount->text(), "2 张已打印现款销售单据登帐");
    std::vector<QString> locked;
    // Each lock is flattened to table and message, so the comparison also fixes their order.
    for (const core::PostingLock &l : dialog.family().locks)
        locked.push_back(l.table + QStringLiteral(": ") + l.question);
    EXPECT_EQ(locked,
        (std::vector<QString> { "JVCtl: 无法打开凭证控制数据库表.",
            "ARInvPAY: 无法锁上单据数据库表... t该表正在被另一任务更新.",
            "IBalance: 无法锁上商品结算表... 该表正在被另一任务更新." }));

    testsupport::MessageScript script;
    clickOK(script);
    // A refused sale does not fail the run: the dialog is accepted, one sale is posted and the
    // other is listed with its reason.
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(dialog.postingResult().posted, 1);
    EXPECT_EQ(script.lastMessage().text,
        "下列现款销售单据没有登帐:\r现款销售单据 10002: 银行的科目未输入");
    EXPECT_TRUE(cashSalePosted(1));
    EXPECT_FALSE(cashSalePosted(2));
    EXPECT_FALSE(cashSalePosted(3));
    expectCashBooksAgree();
}

TEST_F(CashSalePostingDialog, RefusesWhileAnEditorIsOpenAndCountsNothingWhenNothingWaits)
{
    {
        sales::TfrmARInvoicesPAYPost dialog(db());
        EXPECT_EQ(dialog.lblRecordCount->text(), "0 张已打印现款销售单据登帐");
    }
    addCashSale(1, "10001", 1, bank::home, 1000, 100000, { { item::service, 1, 1000 } });
    // The numbered name stands for a second editor window, which must block posting too. The form
    // only has to exist, without being shown, and goes away at the end of each round.
    for (const char *editorName : { "frmARInvoicePAY", "frmARInvoicePAY_2" }) {
        ui::Form editor { QString::fromLatin1(editorName) };
        sales::TfrmARInvoicesPAYPost dialog(db());
        testsupport::MessageScript script;
        clickOK(script);
        EXPECT_EQ(dialog.execute(), QDialog::Rejected) << editorName;
        EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 '现款销售单据' 窗体");
        EXPECT_FALSE(cashSalePosted(1));
    }
}

} // namespace cashsaledialogtest
