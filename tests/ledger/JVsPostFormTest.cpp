// The voucher posting dialog: what it posts, what it lists instead, when
// it refuses, its locks, and how the other windows open it.
#include "JVFormTestSupport.h"

#include "ledger/JVPosting.h"
#include "ledger/JVsPostForm.h"
#include "support/MessageScript.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace ledgertest;
using ui::Button;

namespace {

class JVsPost : public JVFormsFixture
{
protected:
    // A balanced voucher, one of 2024/01 that does not balance and one of period 13.
    void addMixedVouchers()
    {
        // Account amounts are in ten-thousandths, so this voucher is for 1.0000 on each side.
        good = addSimpleVoucher(2024, 3, 10000, cash, payable);
        VoucherSpec unbalanced;
        unbalanced.period = 1;
        unbalanced.number = 1002;
        // The lines differ by 100 ten-thousandths, which is the 0.01 that the refusal message
        // reports.
        unbalanced.lines = { { cash, 10000 }, { payable, -9900 } };
        addVoucher(unbalanced);
        VoucherSpec thirteenth;
        // This voucher balances, so the month is the only thing left to refuse it for: GLActual
        // has amount columns for periods 1 to 12.
        thirteenth.period = 13;
        thirteenth.number = 1003;
        thirteenth.lines = { { cash, 500 }, { payable, -500 } };
        addVoucher(thirteenth);
    }
    // JVID of the one voucher that can be posted, 0 until addMixedVouchers() has run.
    qint64 good = 0;
};

TEST_F(JVsPost, PostsWhatBalancesAndListsTheRest)
{
    addMixedVouchers();
    ledger::TfrmJVsPost dialog(db());
    EXPECT_EQ(dialog.windowTitle(), "记帐凭证 登帐");
    EXPECT_EQ(dialog.recordCount(), 3);
    EXPECT_EQ(dialog.lblRecordCount->text(), "3 张记帐凭证登帐");

    testsupport::MessageScript script;
    // Queued before execute(), which returns only once the dialog has closed. The dialog arrives
    // as a plain QDialog, hence the cast to reach its button.
    script.dialog([](QDialog &d) { static_cast<ledger::TfrmJVsPost &>(d).btnOK->click(); });
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);

    EXPECT_EQ(dialog.postingResult().posted, 1);
    EXPECT_TRUE(posted(good));
    EXPECT_EQ(historyRowsOf(good), 2);
    // Both maps leave out zeros and use the same keys, so equality means that the period totals
    // moved by exactly the sums of the history rows.
    EXPECT_EQ(actualAmounts(), historyAmounts());
    EXPECT_EQ(ledger::countUnpostedVouchers(*db()), 2);
    // The bar counts vouchers handled, not vouchers posted: it ends at 3 although two were
    // refused.
    EXPECT_EQ(dialog.ProgressBar1->value(), 3);
    EXPECT_EQ(script.lastMessage().text,
        "下列记帐凭证没有登帐:\r凭证 1002 (1/2024): 借和贷超金额不相符 0.01\r"
        "凭证 1003 (13/2024): 月份不合法");
    EXPECT_FALSE(db()->isTableLocked("JV"));
    EXPECT_FALSE(db()->isTableLocked("GLActual"));
}

TEST_F(JVsPost, NothingWaitingClosesWithCancel)
{
    ledger::TfrmJVsPost dialog(db());
    EXPECT_EQ(dialog.lblRecordCount->text(), "0 张记帐凭证登帐");
    testsupport::MessageScript script;
    script.dialog([](QDialog &d) { static_cast<ledger::TfrmJVsPost &>(d).btnOK->click(); });
    // OK was clicked, yet with no voucher to post the result is Rejected and no message is shown.
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(JVsPost, OpenVoucherEditorBlocksThePosting)
{
    const qint64 id = addSimpleVoucher(2024, 3, 10000);
    auto *editor = new ledger::TfrmJV(db());
    // The editor must stay alive until execute() has returned, because its open voucher is what
    // the posting refuses.
    ASSERT_TRUE(editor->openVoucher(id));
    ledger::TfrmJVsPost dialog(db());
    testsupport::MessageScript script;
    script.dialog([](QDialog &d) { static_cast<ledger::TfrmJVsPost &>(d).btnOK->click(); });
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    EXPECT_EQ(script.lastMessage().text, "程序与正在运行的软件相冲突...\r请关闭 '记帐凭证' 窗口");
    EXPECT_FALSE(posted(id));
    delete editor;
}

struct LockCase
{
    const char *name;
    const char *heldTable;
    const char *question;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVsPostLocks : public JVsPost, public ::testing::WithParamInterface<LockCase>
{
};

TEST_P(JVsPostLocks, GivingUpALockPostsNothingAndReleasesTheOther)
{
    const LockCase &c = GetParam();
    const qint64 id = addSimpleVoucher(2024, 3, 10000);
    // Held until the test ends, so Retry runs into the same lock and the question comes a second
    // time; Cancel then gives up.
    OtherCopyLock other(dir(), QString::fromUtf8(c.heldTable));
    ledger::TfrmJVsPost dialog(db());
    testsupport::MessageScript script;
    script.dialog([](QDialog &d) { static_cast<ledger::TfrmJVsPost &>(d).btnOK->click(); });
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 3u) << "the question twice, then the lock error";
    EXPECT_EQ(asked[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(asked[2].kind, ui::MessageKind::Error);
    EXPECT_FALSE(posted(id));
    // The other copy still holds its table here, so these look at this connection's own locks: one
    // it got before giving up must have been handed back.
    EXPECT_FALSE(db()->isTableLocked("JV"));
    EXPECT_FALSE(db()->isTableLocked("GLActual"));
}

INSTANTIATE_TEST_SUITE_P(Tables, JVsPostLocks,
    ::testing::Values(
        LockCase { "Vouchers", "JV", "无法锁定记帐凭证表... 该表正在被另一任务更新." },
        LockCase { "Totals", "GLActual", "无法锁定现在总帐表... 该表正在被另一任务更新." }),
    [](const auto &info) { return std::string(info.param.name); });

struct OfferCase
{
    const char *name;
    int waiting;
    bool viaRun; // the voucher list's post command
    bool shown;
};

void PrintTo(const OfferCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVsPostOffer : public JVsPost, public ::testing::WithParamInterface<OfferCase>
{
};

TEST_P(JVsPostOffer, ShownOnlyWhenVouchersWaitUnlessAskedFor)
{
    const OfferCase &c = GetParam();
    for (int i = 0; i < c.waiting; ++i)
        addSimpleVoucher(2024, 3, 100 * (i + 1));
    testsupport::MessageScript script;
    if (c.shown)
        script.dialog([](QDialog &d) { static_cast<ledger::TfrmJVsPost &>(d).btnOK->click(); });
    const bool ok = c.viaRun ? ledger::TfrmJVsPost::run(db()) : ledger::TfrmJVsPost::offer(db());
    // True takes both a dialog and something to post: PostCommandWithNone shows the dialog with 0
    // vouchers, so clicking OK there still returns false.
    EXPECT_EQ(ok, c.shown && c.waiting > 0);
    EXPECT_EQ(script.asked().size(), c.shown ? 1u : 0u);
    EXPECT_EQ(ledger::countUnpostedVouchers(*db()), 0);
}

INSTANTIATE_TEST_SUITE_P(Openers, JVsPostOffer,
    ::testing::Values(OfferCase { "OfferWithVouchers", 2, false, true },
        OfferCase { "OfferWithNone", 0, false, false },
        OfferCase { "PostCommandWithNone", 0, true, true }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
