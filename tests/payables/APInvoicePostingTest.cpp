// Payable invoice posting: the voucher lines, JVAmount and vendor balance each invoice writes,
// the refusals that leave an invoice whole and unposted, the dialog's start and locks, and a run
// that fails part way.
#include "APInvoiceFixture.h"

#include "core/PostingRun.h"
#include "payables/APInvoicePosting.h"
#include "payables/APInvoicesPostForm.h"
#include "store/BatchRun.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/Form.h"

#include <QPushButton>

#include <functional>
#include <memory>

namespace {

using namespace payablestest;
using ui::Button;

class APInvoicePosting : public APInvoiceFixture
{
public:
    // "Seq:account:amount" of the voucher of invoice `id`, amounts in cents.
    QString voucherLines(qint64 id) const
    {
        // The division by 100 is an integer division, so a fraction of a cent in a stored amount
        // does not show in this text; the sum over GLAmount in the table test works on the stored
        // units and would catch it.
        return rowsText("SELECT CAST(D.Seq AS TEXT) || ':' || CAST(D.GLAccountID AS TEXT) || ':' ||"
                        " CAST(D.GLAmount / 100 AS TEXT) FROM JVDet D JOIN JV J ON J.JVID = D.JVID"
                        " WHERE J.APInvoiceID = ? ORDER BY D.Seq",
            { id });
    }
    // In cents.
    qint64 jvAmount(qint64 id) const
    {
        // A missing voucher reads as 0, because a null QVariant converts to 0.
        return scalar("SELECT JVAmount FROM JV WHERE APInvoiceID = ?", { id }).toLongLong() / 100;
    }
    // A vendor without a row gives a null QVariant and not 0, so a missing balance can be told
    // from a balance of nothing.
    QVariant balance(qint64 vendor) const
    {
        const QVariant b = scalar("SELECT Balance FROM VBalance WHERE VendorID = ?", { vendor });
        return b.isNull() ? b : QVariant(b.toLongLong() / 100);
    }
    core::PostingResult postAll() { return payables::postUnpostedInvoices(*db()); }
    using APInvoiceFixture::addInvoice;
    using APInvoiceFixture::db;
    using APInvoiceFixture::rowCount;
    using APInvoiceFixture::scalar;
};

// One invoice that must post. It needs id 1 and number A-1, because the test looks it up by that
// id and expects that number in the voucher's description.
struct InvoicePostingCase
{
    const char *name;
    // Works on the fixture from outside the class, so the members it calls have to be public
    // there; the using declarations in APInvoicePosting see to that.
    std::function<void(APInvoicePosting &)> arrange;
    const char *lines; // of invoice 1
    // The sum of the voucher's positive lines: RateThree has 3003 + 6006 = 9009, and CreditInvoice
    // has 7500 from its payables line although the invoice itself is negative.
    qint64 jvAmount; // cents
    qint64 vendor;
    // In the invoice's own currency, not converted: RateThree adds 3003 to 100000, not 9009.
    qint64 balance; // cents
    bool balanceRow = true; // the vendor's row was there at 1,000.00 before
    int jvNumber = 1001;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const InvoicePostingCase &c, std::ostream *os)
{
    *os << c.name;
}

class APInvoicePostings : public APInvoicePosting,
                          public ::testing::WithParamInterface<InvoicePostingCase>
{
};

TEST_P(APInvoicePostings, WriteVoucherLinesAmountAndBalance)
{
    const InvoicePostingCase &c = GetParam();
    // Has to be there before the posting, so that the run adds to a row it finds; NoBalanceRowYet
    // leaves it out and makes the run create one.
    if (c.balanceRow)
        db()->exec("INSERT INTO VBalance (VendorID, Balance) VALUES (?, ?)",
            { c.vendor, storedCents(100000) });
    c.arrange(*this);
    const core::PostingResult result = postAll();
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(result.refused.empty()) << result.refused.front().text.toStdString();
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.posted, 1);
    EXPECT_EQ(voucherLines(1), QString::fromLatin1(c.lines));
    EXPECT_EQ(jvAmount(1), c.jvAmount);
    EXPECT_EQ(balance(c.vendor), QVariant(c.balance));
    EXPECT_EQ(scalar("SELECT Posted FROM APInv WHERE APInvoiceID = 1").toInt(), 1);
    EXPECT_EQ(scalar("SELECT JVNumber FROM JV WHERE APInvoiceID = 1").toInt(), c.jvNumber);
    // Joined so that one comparison covers five columns; a null in one of them makes the whole
    // text null and fails it too.
    EXPECT_EQ(scalar("SELECT Source || '/' || TransType || '/' || TransDescription || '/' ||"
                     " CAST(VendorID AS TEXT) || '/' || CAST(TransDate AS TEXT) FROM JV"
                     " WHERE APInvoiceID = 1")
                  .toString(),
        QStringLiteral("应付/票据/应付票据 A-1/%1/2023-01-20").arg(c.vendor));
    EXPECT_EQ(rowsText("SELECT JVID FROM JVDet GROUP BY JVID HAVING SUM(GLAmount) <> 0"), "");
}

// The expense lines are converted at the vendor's rate, while the payables line takes the
// invoice's own amount with the sign turned. Where the two differ, an exchange line brings the
// voucher to zero; at rate 1 there is no such line.
INSTANTIATE_TEST_SUITE_P(Table, APInvoicePostings,
    ::testing::Values(
        InvoicePostingCase { "HomeCurrency",
            [](APInvoicePosting &t) {
                t.addInvoice(1, 10005, "A-1", 50000,
                    { { 1, 5000, 25000 }, { 2, 5001, 15000 }, { 3, 5002, 10000 } });
            },
            "1:5000:25000 2:5001:15000 3:5002:10000 4:2100:-50000", 50000, 10005, 150000 },
        InvoicePostingCase { "RateThree",
            [](APInvoicePosting &t) {
                t.addInvoice(1, 10006, "A-1", 3003, { { 1, 5000, 1001 }, { 2, 5001, 2002 } });
            },
            "1:5000:3003 2:5001:6006 3:2101:-3003 4:7001:-6006", 9009, 10006, 103003 },
        InvoicePostingCase { "RateAQuarterRoundsEachLine",
            [](APInvoicePosting &t) {
                // At 0.25 each 10 becomes 2.5 and rounds to 3, which makes 9 for the three lines
                // and an exchange line of 30 - 9 = 21. Rounding the total instead would turn 7.5
                // into 8 and leave 22.
                t.addInvoice(
                    1, 10007, "A-1", 30, { { 1, 5000, 10 }, { 2, 5001, 10 }, { 3, 5002, 10 } });
            },
            "1:5000:3 2:5001:3 3:5002:3 4:2102:-30 5:7002:21", 30, 10007, 100030 },
        InvoicePostingCase { "GapsInSeqKept",
            [](APInvoicePosting &t) {
                // The added lines follow the highest Seq, not the number of lines: after 6 come 7
                // and 8. Counting the three lines would give 4 and then 5, which is taken.
                t.addInvoice(
                    1, 10006, "A-1", 600, { { 2, 5000, 100 }, { 5, 5001, 200 }, { 6, 5002, 300 } });
            },
            "2:5000:300 5:5001:600 6:5002:900 7:2101:-600 8:7001:-1200", 1800, 10006, 100600 },
        InvoicePostingCase { "CreditInvoice",
            [](APInvoicePosting &t) {
                // A negative amount turns the sign of both lines and lowers the balance from
                // 100000 to 92500.
                t.addInvoice(1, 10005, "A-1", -7500, { { 1, 5000, -7500 } });
            },
            "1:5000:-7500 2:2100:7500", 7500, 10005, 92500 },
        InvoicePostingCase { "NoBalanceRowYet",
            [](APInvoicePosting &t) {
                t.addInvoice(1, 10005, "A-1", 1234, { { 1, 5000, 1234 } });
            },
            "1:5000:1234 2:2100:-1234", 1234, 10005, 1234, false },
        InvoicePostingCase { "VouchersAlreadyInThePeriod",
            [](APInvoicePosting &t) {
                // Vouchers 1 to 3 hold the numbers 1001 to 1003 of this period. They count for the
                // next number although they are not posted themselves, so the invoice gets 1004.
                for (int n = 1001; n <= 1003; ++n)
                    t.db()->exec("INSERT INTO JV (JVID, JVNumber, GLYear, GLPeriod, Posted)"
                                 " VALUES (?, ?, 2023, 1, 0)",
                        { n - 1000, n });
                t.addInvoice(1, 10005, "A-1", 100, { { 1, 5000, 100 } });
            },
            "1:5000:100 2:2100:-100", 100, 10005, 100100, true, 1004 }),
    [](const auto &info) { return std::string(info.param.name); });

// The first invoice creates the row and the second must add to it: 1234 + 1000 = 2234. Overwriting
// would leave 1000, and adding the first amount again after creating the row would give 3468.
TEST_F(APInvoicePosting, ACreatedBalanceRowHoldsTheInvoiceAmount)
{
    addInvoice(1, 10005, "A-1", 1234, { { 1, 5000, 1234 } });
    addInvoice(2, 10005, "A-2", 1000, { { 1, 5000, 1000 } });
    EXPECT_EQ(postAll().posted, 2);
    EXPECT_EQ(balance(10005), QVariant(2234));
}

TEST_F(APInvoicePosting, TakesUnpostedInvoicesOfExistingVendorsInKeyOrder)
{
    // Stored out of key order. Key 0 is a real invoice, 3 is already posted and 4 names a vendor
    // that does not exist, so 0 and 5 remain.
    addInvoice(5, 10005, "A-5", 100, { { 1, 5000, 100 } });
    addInvoice(0, 10005, "A-0", 100, { { 1, 5000, 100 } });
    addInvoice(3, 10005, "A-3", 100, { { 1, 5000, 100 } }, true);
    addInvoice(4, 99999, "A-4", 100, { { 1, 5000, 100 } });
    // Has to be read before the run, which posts these two and so takes them off the list.
    EXPECT_EQ(payables::unpostedInvoiceIds(*db()), (std::vector<qint64> { 0, 5 }));
    EXPECT_EQ(postAll().posted, 2);
    EXPECT_EQ(rowsText("SELECT JVNumber FROM JV ORDER BY APInvoiceID"), "1001 1002");
}

TEST_F(APInvoicePosting, AnInvoicePostedMeanwhileIsSkipped)
{
    addInvoice(1, 10005, "A-1", 100, { { 1, 5000, 100 } }, true);
    // Posts the one invoice directly, because a whole run would not pick it up at all; the refusal
    // must come from the check inside postInvoice.
    const auto refused = payables::postInvoice(*db(), 1, QDate(2023, 1, 20));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, payables::InvoiceRefusal::AlreadyPosted);
    EXPECT_EQ(rowCount("JV"), 0);
}

struct InvoiceRefusalCase
{
    const char *name;
    std::function<void(store::Database &)> arrange;
    payables::InvoiceRefusal reason;
};

void PrintTo(const InvoiceRefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class APInvoiceRefusals : public APInvoicePosting,
                          public ::testing::WithParamInterface<InvoiceRefusalCase>
{
};

TEST_P(APInvoiceRefusals, LeaveTheInvoiceUnpostedAndNothingWritten)
{
    const InvoiceRefusalCase &c = GetParam();
    // Could be posted as it stands, since 1000 + 2000 = 3000, so the refusal comes from what
    // arrange changes afterwards. Vendor 10006 has rate 3, which makes the exchange account
    // necessary as well.
    addInvoice(1, 10006, "A-1", 3000, { { 1, 5000, 1000 }, { 2, 5001, 2000 } });
    c.arrange(*db());
    const core::PostingResult result = postAll();
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused.front().reason, int(c.reason));
    EXPECT_TRUE(result.refused.front().text.startsWith("应付票据 A-1: "))
        << result.refused.front().text.toStdString();
    EXPECT_EQ(scalar("SELECT Posted FROM APInv").toInt(), 0);
    EXPECT_EQ(rowCount("JV"), 0);
    EXPECT_EQ(rowCount("JVDet"), 0);
    // No balance row was stored beforehand, so a single row here would mean that the refused
    // invoice had created one.
    EXPECT_EQ(rowCount("VBalance"), 0);
    EXPECT_EQ(scalar("SELECT NextJVID FROM JVCtl"), QVariant()) << "no number taken";
}

// NoLine also has a sum of 0 against 3000, yet the reason must be NoLines, so missing lines have
// to be noticed ahead of an unequal sum. LineAccountDeleted spoils only the second line, and the
// good first line must still leave nothing behind.
INSTANTIATE_TEST_SUITE_P(Table, APInvoiceRefusals,
    ::testing::Values(
        InvoiceRefusalCase { "NoPayablesAccount",
            [](store::Database &db) { db.exec("DELETE FROM GLAccnt WHERE GLAccountID = 2101"); },
            payables::InvoiceRefusal::NoPayablesAccount },
        InvoiceRefusalCase { "NoExchangeAccountOnAConvertedInvoice",
            [](store::Database &db) {
                db.exec(
                    "UPDATE Currency SET GainLossExchangeGLAccntID = NULL WHERE CurrencyID = 2");
            },
            payables::InvoiceRefusal::NoExchangeAccount },
        InvoiceRefusalCase { "LinesUnlikeTheAmount",
            [](store::Database &db) {
                // One stored unit, a hundredth of a cent, is enough: the lines are compared with
                // the amount without tolerance.
                db.exec("UPDATE APInvDet SET GLAmount = GLAmount + 1 WHERE Seq = 2");
            },
            payables::InvoiceRefusal::LinesUnlikeAmount },
        InvoiceRefusalCase { "NoLine", [](store::Database &db) { db.exec("DELETE FROM APInvDet"); },
            payables::InvoiceRefusal::NoLines },
        InvoiceRefusalCase { "LineAccountDeleted",
            [](store::Database &db) { db.exec("DELETE FROM GLAccnt WHERE GLAccountID = 5001"); },
            payables::InvoiceRefusal::NoLineAccount },
        InvoiceRefusalCase { "PeriodOutOfRange",
            [](store::Database &db) { db.exec("UPDATE APInv SET GLPeriod = 13"); },
            payables::InvoiceRefusal::PeriodOutOfRange }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(APInvoicePosting, AFailurePartWayLeavesWholeInvoicesPostedAndNoneAfter)
{
    // Keys 0 to 3 are posted in that order, so key 2 is the third invoice. Its voucher has two
    // expense lines and then the payables line at Seq 3.
    for (int i = 0; i < 4; ++i)
        addInvoice(
            i, 10005, QStringLiteral("A%1").arg(i), 1000, { { 1, 5000, 600 }, { 2, 5001, 400 } });
    SKIP_ON_SERVER("the failure is injected with an SQLite trigger");
    // The third invoice's voucher lines cannot be written.
    db()->exec("CREATE TRIGGER failThird BEFORE INSERT ON JVDet WHEN NEW.Seq = 3 AND"
               " (SELECT APInvoiceID FROM JV WHERE JVID = NEW.JVID) = 2"
               " BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const core::PostingResult result = postAll();
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.failedDocument, 2);
    // Invoice 3 is in order, but the run stops at the failure and does not go on to it.
    EXPECT_EQ(result.posted, 2);
    EXPECT_EQ(
        rowsText("SELECT APInvoiceID FROM APInv WHERE Posted = 1 ORDER BY APInvoiceID"), "0 1");
    EXPECT_EQ(rowCount("JV"), 2);
    // Two vouchers of three lines; 8 would mean that the failed one had left its first two behind.
    EXPECT_EQ(rowCount("JVDet"), 6);
    EXPECT_EQ(balance(10005), QVariant(2000));
}

// The dialog: its count, the refusal while an editor is open, and the table locks.
class APInvoicesPostDialog : public APInvoicePosting
{
protected:
    // Queues the click for a dialog that is not running yet, so it has to be called before
    // execute(). The cast is unchecked and holds only if the dialog is a PostingDialog.
    static void clickOK(testsupport::MessageScript &script)
    {
        script.dialog([](QDialog &d) { static_cast<core::PostingDialog &>(d).btnOK->click(); });
    }
};

TEST_F(APInvoicesPostDialog, CountsAndPostsEveryWaitingInvoice)
{
    addInvoice(1, 10005, "A-1", 100, { { 1, 5000, 100 } });
    addInvoice(2, 10006, "A-2", 100, { { 1, 5000, 100 } });
    payables::TfrmAPInvoicesPost dialog(db());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("应付票据 登帐"));
    EXPECT_TRUE(dialog.findChild<QLabel *>() != nullptr);
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(
        rowsText("SELECT APInvoiceID FROM APInv WHERE Posted = 1 ORDER BY APInvoiceID"), "1 2");
}

TEST_F(APInvoicesPostDialog, RefusesWhileAnyCopyOfTheEditorIsOpen)
{
    addInvoice(1, 10005, "A-1", 100, { { 1, 5000, 100 } });
    for (const char *name : { "frmAPInvoice", "frmAPInvoice_1" }) {
        // Lives for one turn of the loop, so the second name is tried without the first form still
        // open.
        auto editor = std::make_unique<ui::Form>(QString::fromLatin1(name));
        payables::TfrmAPInvoicesPost dialog(db());
        testsupport::MessageScript script;
        clickOK(script);
        EXPECT_EQ(dialog.execute(), QDialog::Rejected) << name;
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("程序冲突...\r请关闭 '应付票据' 窗体"));
    }
    EXPECT_EQ(rowCount("JV"), 0);
}

TEST_F(APInvoicesPostDialog, AnInvoiceTableHeldElsewhereAsksCancelOrRetry)
{
    SKIP_ON_SERVER("the other copy's lock is an SQLite lock file");
    addInvoice(1, 10005, "A-1", 100, { { 1, 5000, 100 } });
    testsupport::OtherCopyLocks other(dir());
    // Nothing in the test releases this lock before the dialog is done, so Retry meets it again
    // and a second question follows; Cancel then ends the attempt.
    ASSERT_TRUE(other.tryLockTable(u"APInv", store::LockMode::Exclusive));
    payables::TfrmAPInvoicesPost dialog(db());
    testsupport::MessageScript script;
    clickOK(script);
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    // One question for the first try and one after Retry. It is an ASSERT because asked[0] is read
    // next.
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, QStringLiteral("无法锁定单据表...该表正在被另一任务更新."));
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(rowCount("JV"), 0);
    EXPECT_EQ(scalar("SELECT Posted FROM APInv").toInt(), 0);
}

} // namespace
