// Posting retail receipts: what a receipt writes on the retail tables (the invoices' amounts,
// BBalance, the voucher's lines in their slots with the foreign discount and write-off
// converted, JVAmount, the buyer on the voucher), what is refused with nothing written, and the
// posting dialog's words, its refusal while the retail editor is open and its lock questions.
#include "RetailReceiptFixture.h"

#include "core/PostingDialog.h"
#include "retail/ARPaymentsPOSPostForm.h"
#include "retail/RetailReceipts.h"
#include "sales/ReceiptPosting.h"
#include "store/Database.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/Form.h"

#include <QLabel>

using namespace retailtest;

namespace {

using ui::Button;

struct RetailAllocated
{
    qint64 invoice;
    qint64 owingCents;
    qint64 payCents, discountCents, writeOffCents;
};

struct RetailReceiptCase
{
    const char *name;
    qint64 buyer;
    qint64 bank;
    qint64 chequeCents;
    std::vector<RetailAllocated> allocations; // Seq 1, 2, ...
    const char *voucher; // "Seq:account:cents"
    qint64 jvAmountCents;
    std::vector<const char *> invoices; // "paid:discount:writeoff:owing", by allocation
    qint64 balanceAfter; // the buyer's BBalance in cents
};

void PrintTo(const RetailReceiptCase &c, std::ostream *os)
{
    *os << c.name;
}

class RetailReceiptPostCases : public RetailReceiptFixture,
                               public ::testing::WithParamInterface<RetailReceiptCase>
{
};

TEST_P(RetailReceiptPostCases, SettlesTheRetailInvoicesLowersBBalanceAndWritesTheVoucher)
{
    const RetailReceiptCase &c = GetParam();
    addReceipt(3, QStringLiteral("R0003"), c.buyer, c.bank, c.chequeCents);
    int seq = 0;
    for (const RetailAllocated &a : c.allocations) {
        addPostedInvoice(a.invoice, QStringLiteral("P%1").arg(a.invoice), c.buyer, a.owingCents);
        addAllocation(3, ++seq, a.invoice, a.payCents, a.discountCents, a.writeOffCents,
            a.writeOffCents ? QVariant(rr::writeOff) : QVariant());
    }

    ASSERT_EQ(sales::postReceipt(*db(), 3, retail::retailReceipts()), std::nullopt);

    EXPECT_TRUE(receiptPosted(3));
    EXPECT_EQ(receiptVoucher(3), c.voucher);
    EXPECT_EQ(rowsText("SELECT Source || '/' || TransType || '/' || TransDescription || '/' ||"
                       " TransDate || '/' || BuyerID || '/' || coalesce(CustomerID, '-') || '/' ||"
                       " PaymentID || '/' || (JVAmount / 100) || '/' || Posted FROM JV"),
        QStringLiteral("销售/收款/收款单 R0003/2026-05-10/%1/-/3/%2/0")
            .arg(c.buyer)
            .arg(c.jvAmountCents));
    for (std::size_t i = 0; i < c.allocations.size(); ++i)
        EXPECT_EQ(invoiceAmounts(c.allocations[i].invoice), c.invoices[i]) << i;
    EXPECT_EQ(balanceCents(c.buyer), c.balanceAfter);
    EXPECT_EQ(rowCount("ARInv"), 0);
    expectReceiptBooksAgree();
}

INSTANTIATE_TEST_SUITE_P(Receipts, RetailReceiptPostCases,
    ::testing::Values(
        // 300.00 paid in full past its discount date, 242.50 + 7.50 discount on the other.
        RetailReceiptCase { "TwoInvoicesOneDiscounted", 1, rr::homeBank, 54250,
            { { 21, 30000, 30000, 0, 0 }, { 22, 25000, 24250, 750, 0 } },
            "1:1100:-55000 2:1010:54250 3:4900:750", 55000, { "30000:0:0:0", "24250:750:0:0" },
            -55000 },
        // Rate 4: the discount converted (20.00), the exchange line in the last Seq + 4.
        RetailReceiptCase { "ForeignDiscount", rr::rate4Buyer, rr::rate4Bank, 19500,
            { { 23, 20000, 19500, 500, 0 } }, "1:1200:-20000 2:1040:19500 3:4900:2000 5:7950:-1500",
            21500, { "19500:500:0:0" }, -20000 },
        // Rate 4: the write-off converted in its slot (Seq + 3), the difference in Seq + 4.
        RetailReceiptCase { "ForeignWriteOff", rr::rate4Buyer, rr::rate4Bank, 15000,
            { { 24, 20000, 15000, 0, 5000 } },
            "1:1200:-20000 2:1040:15000 4:6900:20000 5:7950:-15000", 35000, { "15000:0:5000:0" },
            -20000 },
        // Buyer 3 has no BBalance row: one is made holding the negative of what was settled.
        RetailReceiptCase { "BuyerWithoutABalanceRow", 3, rr::homeBank, 12000,
            { { 25, 17500, 12000, 0, 0 } }, "1:1100:-12000 2:1010:12000", 12000,
            { "12000:0:0:5500" }, -12000 }),
    [](const auto &info) { return std::string(info.param.name); });

class RetailReceiptPosting : public RetailReceiptFixture
{
protected:
    void SetUp() override
    {
        RetailReceiptFixture::SetUp();
        addPostedInvoice(21, QStringLiteral("P21"), 1, 50000);
        addPostedInvoice(22, QStringLiteral("P22"), 1, 50000);
        // R1 pays P21; R2 pays P22 with the wrong amount; R3 names an invoice that is gone.
        addReceipt(1, QStringLiteral("R1"), 1, rr::homeBank, 10000);
        addAllocation(1, 1, 21, 10000);
        addReceipt(2, QStringLiteral("R2"), 1, rr::homeBank, 30000);
        addAllocation(2, 1, 22, 20000);
        addReceipt(3, QStringLiteral("R3"), 1, rr::homeBank, 10000);
        addAllocation(3, 1, 99, 10000);
    }

    static void clickPostOK(testsupport::MessageScript &script)
    {
        script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
    }
};

TEST_F(RetailReceiptPosting, RefusesAnOrphanAllocationAndAWrongAmountWritingNothingOfThem)
{
    retail::TfrmARPaymentsPOSPost dialog(db());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("零售收款单 登帐"));
    EXPECT_EQ(dialog.lblRecordCount->text(), QStringLiteral("3 张零售收款单登帐"));
    testsupport::MessageScript script;
    clickPostOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("下列零售收款单没有登帐:\r"
                       "零售收款单 R2: 收款金额与分配的收款金额相差 100.00\r"
                       "零售收款单 R3: 第 1 行: 应收单据不存在"));
    EXPECT_EQ(rowsText("SELECT PaymentID FROM ARPmtPOS WHERE Posted = 1"), "1");
    EXPECT_EQ(invoiceAmounts(22), "0:0:0:50000");
    EXPECT_EQ(rowsText("SELECT PaymentID FROM JV"), "1");
    EXPECT_EQ(balanceCents(1), -10000);
    expectReceiptBooksAgree();
}

TEST_F(RetailReceiptPosting, OnlyTheRetailEditorOpenRefusesThePosting)
{
    for (const char *editorName : { "frmARPaymentPOS", "frmARPaymentPOS_1" }) {
        ui::Form editor { QString::fromLatin1(editorName) };
        retail::TfrmARPaymentsPOSPost dialog(db());
        testsupport::MessageScript script;
        clickPostOK(script);
        EXPECT_EQ(dialog.execute(), QDialog::Rejected) << editorName;
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("程序冲突...\r请关闭 '收款单' 窗体"));
    }
    EXPECT_EQ(rowCount("JV"), 0);
    // A customer receipt being written does not stop the retail posting.
    ui::Form customerEditor { QStringLiteral("frmARPayment") };
    retail::TfrmARPaymentsPOSPost dialog(db());
    testsupport::MessageScript script;
    clickPostOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_TRUE(receiptPosted(1));
}

struct RetailReceiptLockCase
{
    const char *table;
    const char *question;
};

void PrintTo(const RetailReceiptLockCase &c, std::ostream *os)
{
    *os << c.table;
}

class RetailReceiptPostLocks : public RetailReceiptPosting,
                               public ::testing::WithParamInterface<RetailReceiptLockCase>
{
};

TEST_P(RetailReceiptPostLocks, AskRetryThenCancelWritingNothing)
{
    const RetailReceiptLockCase &c = GetParam();
    testsupport::OtherCopyLocks other(dir());
    ASSERT_TRUE(other.tryLockTable(QString::fromLatin1(c.table), store::LockMode::Exclusive));
    retail::TfrmARPaymentsPOSPost dialog(db());
    testsupport::MessageScript script;
    clickPostOK(script);
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 3u) << "the question twice, then the lock error";
    EXPECT_EQ(asked[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(asked[1].text, QString::fromUtf8(c.question));
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(rowsText("SELECT PaymentID FROM ARPmtPOS WHERE Posted = 1"), "");
    EXPECT_EQ(rowCount("JV"), 0);
    EXPECT_EQ(invoiceAmounts(21), "0:0:0:50000");
    for (const char *table : { "JVCtl", "ARPmtPOS", "BBalance", "ARInvPOS" })
        EXPECT_FALSE(db()->isTableLocked(table)) << table;
}

// ARInvPOS last: a retail invoice printing or posting in another copy makes the run wait.
INSTANTIATE_TEST_SUITE_P(Tables, RetailReceiptPostLocks,
    ::testing::Values(RetailReceiptLockCase { "JVCtl", "无法独占打开凭证控制表." },
        RetailReceiptLockCase { "ARPmtPOS", "无法锁定收款单表... 该表正在被另一任务更新." },
        RetailReceiptLockCase { "BBalance", "无法锁定顾客结算表... 该表正在被另一任务更新." },
        RetailReceiptLockCase { "ARInvPOS", "无法锁定单据表... 该表正在被另一任务更新." }),
    [](const auto &info) { return std::string(info.param.table); });

} // namespace
