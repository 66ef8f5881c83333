// Cheque posting: what each cheque writes to its invoices, the vendor's balance and its voucher,
// the refusals that leave a cheque whole and unposted, and a run that fails part way.
#include "APChequeFixture.h"

#include "core/PostingRun.h"
#include "payables/APChequePosting.h"
#include "store/Error.h"

#include <functional>

namespace {

using namespace payablestest;

// Posts hand-built cheques through postAll and reads back what reached the invoices, the vendor
// balances and the journal. Two table-driven suites share these readers: one expects each case to
// post without refusal or error, the other spoils a good cheque and expects a refusal that writes
// nothing. Two single tests cover the selection of cheques and a failure in the middle of a run.
// Set-up amounts and the readers' results are in cents, while the tables hold a hundred units to
// the cent.
class APChequePosting : public APChequeFixture
{
protected:
    // "Seq:account:amount" of the voucher of cheque `id`, amounts in cents.
    QString voucherLines(qint64 id) const
    {
        // The division by 100 turns stored units into cents. It is an integer division, so a
        // fraction of a cent would vanish from the text. A negative amount is a credit line.
        // Ordering by Seq lets a case compare the whole voucher as one string.
        return rowsText("SELECT CAST(D.Seq AS TEXT) || ':' || CAST(D.GLAccountID AS TEXT) || ':' ||"
                        " CAST(D.GLAmount / 100 AS TEXT) FROM JVDet D JOIN JV J ON J.JVID = D.JVID"
                        " WHERE J.ChequeID = ? ORDER BY D.Seq",
            { id });
    }
    qint64 jvAmount(qint64 id) const
    {
        return scalar("SELECT JVAmount FROM JV WHERE ChequeID = ?", { id }).toLongLong() / 100;
    }
    qint64 owing(qint64 invoice) const
    {
        return scalar("SELECT Owing FROM APInv WHERE APInvoiceID = ?", { invoice }).toLongLong()
            / 100;
    }
    qint64 balance(qint64 vendor) const
    {
        return scalar("SELECT Balance FROM VBalance WHERE VendorID = ?", { vendor }).toLongLong()
            / 100;
    }
    // Takes no cheque id: the run picks the numbered, unposted cheques itself, so a case controls
    // what is posted only through the rows it adds.
    core::PostingResult postAll() { return payables::postNumberedCheques(*db()); }
};

// Declared ahead because PostingCase names the suite in its callbacks, while the suite needs
// PostingCase complete as its parameter type.
class APChequePostings;

// One row of the table: arrange runs before the posting and check after it, both on the same
// fixture object.
struct PostingCase
{
    const char *name;
    std::function<void(APChequePostings &)> arrange;
    std::function<void(APChequePostings &)> check;
};

// The using declarations make inherited helpers public. The callbacks are free lambdas, not
// members, so they could not otherwise call protected ones such as voucherLines. A helper that a
// new case needs has to be added here.
class APChequePostings : public APChequePosting, public ::testing::WithParamInterface<PostingCase>
{
public:
    using APChequePosting::addAllocation;
    using APChequePosting::addCheque;
    using APChequePosting::addInvoice;
    using APChequePosting::balance;
    using APChequePosting::db;
    using APChequePosting::jvAmount;
    using APChequePosting::owing;
    using APChequePosting::rowCount;
    using APChequePosting::scalar;
    using APChequePosting::voucherLines;
};

TEST_P(APChequePostings, WriteInvoicesBalanceAndVoucher)
{
    const PostingCase &c = GetParam();
    // Both vendors start at 1,000.00, so a check reads the change as a difference from 100000. The
    // rows go in before arrange runs, which lets a case remove them again.
    db()->exec("INSERT INTO VBalance (VendorID, Balance) VALUES (10005, ?), (10006, ?)",
        { cents(100000), cents(100000) });
    c.arrange(*this);
    const core::PostingResult result = postAll();
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(result.refused.empty()) << result.refused.front().text.toStdString();
    EXPECT_FALSE(result.error.has_value());
    c.check(*this);
}

// The cheque date that the cases count from. Cheques added without a date are expected to carry
// this day too, as the TransDate check of the first case shows.
const QDate kDay(2024, 3, 15);

INSTANTIATE_TEST_SUITE_P(Table, APChequePostings,
    ::testing::Values(
        PostingCase { "OnTimeTakesTheDiscount",
            [](APChequePostings &t) {
                // The discount date equals the cheque date, and that last day still counts. The
                // cheque of 735.00 is the 750.00 invoice less its 15.00 discount.
                t.addInvoice({ 1, 10005, "A1", 75000, 75000, 1500, kDay });
                t.addCheque(1, 5000, 10005, 1, 73500);
                t.addAllocation(1, 1, 1, 73500);
            },
            [](APChequePostings &t) {
                EXPECT_EQ(t.owing(1), 0);
                EXPECT_EQ(t.scalar("SELECT DiscountTaken FROM APInv").toInt(), 1);
                EXPECT_EQ(t.scalar("SELECT PaidAmount FROM APInv").toLongLong(), cents(73500));
                // The balance falls by the payment and the discount together, 73500 + 1500, not by
                // the cheque alone.
                EXPECT_EQ(t.balance(10005), 100000 - 75000);
                // The lines add up to zero: 75000 - 73500 - 1500. The payables line clears the
                // gross amount and the discount has a credit line of its own.
                EXPECT_EQ(t.voucherLines(1), "1:2100:75000 2:1000:-73500 3:4100:-1500");
                EXPECT_EQ(t.jvAmount(1), 75000);
                EXPECT_EQ(t.scalar("SELECT TransDescription FROM JV").toString(), "付款单 5000");
                EXPECT_EQ(t.scalar("SELECT Source || TransType FROM JV").toString(), "应付付款");
                EXPECT_EQ(t.scalar("SELECT TransDate FROM JV").toDate(), kDay);
                EXPECT_EQ(t.scalar("SELECT Posted FROM APCheq").toInt(), 1);
            } },
        PostingCase { "PartThenTheRestOnTime",
            [](APChequePostings &t) {
                t.addInvoice({ 1, 10005, "A1", 75000, 75000, 1500, kDay });
                // Two cheques settle one invoice in a single run. The first leaves 75000 - 40000 =
                // 35000 owing and earns no discount. The second pays 33500, which with the 1500
                // discount settles the rest, so it takes the whole discount.
                t.addCheque(1, 5000, 10005, 1, 40000, kDay.addDays(-5));
                t.addAllocation(1, 1, 1, 40000);
                t.addCheque(2, 5001, 10005, 1, 33500, kDay);
                t.addAllocation(2, 1, 1, 33500);
            },
            [](APChequePostings &t) {
                EXPECT_EQ(t.voucherLines(1), "1:2100:40000 2:1000:-40000");
                // The payables line is 33500 + 1500 = 35000. This works only if the first cheque's
                // payment is already on the invoice when the second is posted.
                EXPECT_EQ(t.voucherLines(2), "1:2100:35000 2:1000:-33500 3:4100:-1500");
                EXPECT_EQ(t.owing(1), 0);
                EXPECT_EQ(t.balance(10005), 100000 - 75000);
            } },
        PostingCase { "ADayLateNoDiscount",
            [](APChequePostings &t) {
                // The discount ended the day before the cheque. The same 73500 that settled the
                // invoice in the first case now leaves 1500 owing, and the voucher has no discount
                // line.
                t.addInvoice({ 1, 10005, "A1", 75000, 75000, 1500, kDay.addDays(-1) });
                t.addCheque(1, 5000, 10005, 1, 73500);
                t.addAllocation(1, 1, 1, 73500);
            },
            [](APChequePostings &t) {
                EXPECT_EQ(t.owing(1), 1500);
                EXPECT_EQ(t.voucherLines(1), "1:2100:73500 2:1000:-73500");
                EXPECT_EQ(t.balance(10005), 100000 - 73500);
            } },
        PostingCase { "RateFourConvertsOnlyTheDiscount",
            [](APChequePostings &t) {
                t.addInvoice({ 1, 10006, "B1", 50000, 50000, 1250, kDay });
                t.addCheque(1, 5000, 10006, 2, 48750);
                t.addAllocation(1, 1, 1, 48750);
            },
            [](APChequePostings &t) {
                // Only the discount is converted: 1250 at rate 4 gives 5000. The payables and bank
                // lines keep the cheque's own amounts, so the fourth line carries the difference,
                // 5000 - 1250 = 3750, and the voucher sums to zero.
                EXPECT_EQ(t.voucherLines(1), "1:2101:50000 2:1001:-48750 3:4101:-5000 4:7001:3750");
                EXPECT_EQ(t.jvAmount(1), 53750) << "the debit lines: 500.00 and 37.50";
                EXPECT_EQ(t.balance(10006), 100000 - 50000);
            } },
        PostingCase { "RateBelowOne",
            [](APChequePostings &t) {
                // With a rate below one the exchange line changes sign: 1250 x 0.4 = 500, and 500
                // - 1250 = -750.
                t.db()->exec("UPDATE Currency SET ExchangeRate = 0.4 WHERE CurrencyID = 2");
                t.addInvoice({ 1, 10006, "B1", 50000, 50000, 1250, kDay });
                t.addCheque(1, 5000, 10006, 2, 48750);
                t.addAllocation(1, 1, 1, 48750);
            },
            [](APChequePostings &t) {
                EXPECT_EQ(t.voucherLines(1), "1:2101:50000 2:1001:-48750 3:4101:-500 4:7001:-750");
                // The exchange line is a credit here, so the payables line is the only debit and
                // the voucher amount stays at 50000.
                EXPECT_EQ(t.jvAmount(1), 50000);
            } },
        PostingCase { "OneChequeOverThreeInvoices",
            [](APChequePostings &t) {
                // The first invoice is settled with its discount, the second is paid in part and
                // the third is a credit of 50.00 that reduces the cheque.
                t.addInvoice({ 1, 10005, "A1", 100000, 100000, 2000, kDay });
                t.addInvoice({ 2, 10005, "A2", 30000, 30000, 600, kDay });
                t.addInvoice({ 3, 10005, "A3", -5000, -5000 });
                t.addCheque(1, 5000, 10005, 1, 98000 + 10000 - 5000);
                t.addAllocation(1, 1, 1, 98000);
                t.addAllocation(1, 2, 2, 10000);
                t.addAllocation(1, 3, 3, -5000);
            },
            [](APChequePostings &t) {
                EXPECT_EQ(t.owing(1), 0);
                EXPECT_EQ(t.owing(2), 20000) << "paid in part: no discount";
                EXPECT_EQ(t.owing(3), 0);
                // Each account gets one line for the whole cheque, not one per invoice. Payables
                // is 100000 + 10000 - 5000 = 105000, and the bank is 98000 + 10000 - 5000 =
                // 103000.
                EXPECT_EQ(t.voucherLines(1), "1:2100:105000 2:1000:-103000 3:4100:-2000");
                // The balance may go below zero: 100000 - 105000 = -5000.
                EXPECT_EQ(t.balance(10005), 100000 - 105000);
            } },
        PostingCase { "ChequeOfZero",
            [](APChequePostings &t) { t.addCheque(1, 5000, 10005, 1, 0); },
            [](APChequePostings &t) {
                // A cheque of zero without allocations is still marked posted, so later runs do
                // not pick it up again, but it writes no voucher.
                EXPECT_EQ(t.scalar("SELECT Posted FROM APCheq").toInt(), 1);
                EXPECT_EQ(t.rowCount("JV"), 0);
                EXPECT_EQ(t.balance(10005), 100000);
            } },
        PostingCase { "VoidNumbered",
            [](APChequePostings &t) { t.addCheque(1, 900, {}, 1, 0, {}, false, true); },
            [](APChequePostings &t) {
                EXPECT_EQ(t.scalar("SELECT Posted FROM APCheq").toInt(), 1);
                EXPECT_EQ(t.rowCount("JV"), 0);
                // The void cheque has no vendor. The count stays at the two seeded rows, so
                // posting adds no balance row for a missing vendor.
                EXPECT_EQ(t.rowCount("VBalance"), 2);
            } },
        PostingCase { "UnnumberedLeftAlone",
            [](APChequePostings &t) {
                t.addInvoice({ 1, 10005, "A1", 30000, 30000 });
                // The empty second argument is the cheque number. Without one the cheque is not
                // selected, and its invoice and Posted mark stay as they were.
                t.addCheque(1, {}, 10005, 1, 30000);
                t.addAllocation(1, 1, 1, 30000);
            },
            [](APChequePostings &t) {
                EXPECT_EQ(t.scalar("SELECT Posted FROM APCheq").toInt(), 0);
                EXPECT_EQ(t.owing(1), 30000);
                EXPECT_EQ(t.rowCount("JV"), 0);
            } },
        PostingCase { "NoBalanceRowYet",
            [](APChequePostings &t) {
                // With the seeded rows gone, posting has to create the vendor's row. It starts
                // from zero and ends at -(29700 + 300) = -30000.
                t.db()->exec("DELETE FROM VBalance");
                t.addInvoice({ 1, 10005, "A1", 30000, 30000, 300, kDay });
                t.addCheque(1, 5000, 10005, 1, 29700);
                t.addAllocation(1, 1, 1, 29700);
            },
            [](APChequePostings &t) { EXPECT_EQ(t.balance(10005), -30000); } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(APChequePosting, TheDialogsCountIsOfNumberedUnpostedChequesInKeyOrder)
{
    // Keys are added out of order so that the sorted result means something. Key 0 must be
    // returned like any other; cheque 3 drops out for want of a number and cheque 2 because it is
    // already posted.
    addCheque(5, 5005, 10005, 1, 0);
    addCheque(0, 5000, 10005, 1, 0);
    addCheque(3, {}, 10005, 1, 0);
    addCheque(2, 5002, 10005, 1, 0, kDay, true);
    EXPECT_EQ(payables::numberedUnpostedChequeIds(*db()), (std::vector<qint64> { 0, 5 }));
}

// One row of the refusal table: arrange spoils a cheque that would otherwise post, and reason is
// the refusal this must cause.
struct RefusalCase
{
    const char *name;
    std::function<void(APChequePosting &, store::Database &)> arrange;
    payables::ChequeRefusal reason;
};

class APChequeRefusals : public APChequePosting, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(APChequeRefusals, LeaveTheChequeUnpostedAndNothingWritten)
{
    const RefusalCase &c = GetParam();
    // Sound before arrange runs: 29700 paid on the discount date plus the 300 discount settles
    // 30000. A refusal therefore comes from what the case changed.
    addInvoice({ 1, 10005, "A1", 30000, 30000, 300, kDay });
    addCheque(1, 5000, 10005, 1, 29700);
    addAllocation(1, 1, 1, 29700);
    c.arrange(*this, *db());
    const core::PostingResult result = postAll();
    // An assertion rather than an expectation, because the next lines call front(), which is
    // undefined on an empty vector.
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused.front().reason, int(c.reason));
    EXPECT_TRUE(result.refused.front().text.startsWith("付款单 5000: "))
        << result.refused.front().text.toStdString();
    EXPECT_EQ(scalar("SELECT Posted FROM APCheq").toInt(), 0);
    EXPECT_EQ(rowCount("JV"), 0);
    // This suite seeds no balance rows, so zero shows that the refused cheque did not create one.
    EXPECT_EQ(rowCount("VBalance"), 0);
    EXPECT_EQ(scalar("SELECT PaidAmount FROM APInv WHERE APInvoiceID = 1").toLongLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, APChequeRefusals,
    ::testing::Values(RefusalCase { "OrphanAllocation",
                          [](APChequePosting &, store::Database &db) {
                              // The extra allocation names an invoice that was never added. Its
                              // amount is 0, so the allocations still add up to the cheque amount
                              // and the total cannot be the reason for refusal.
                              db.exec(
                                  "INSERT INTO APInvChq (APInvoiceID, ChequeID, Seq, PaymentAmount)"
                                  " VALUES (77, 1, 2, 0)");
                          },
                          payables::ChequeRefusal::InvoiceMissing },
        RefusalCase { "AmountUnlikeTheAllocations",
            [](APChequePosting &, store::Database &db) {
                // Written in stored units, so 100 is one cent, against allocations of 29700 cents.
                db.exec("UPDATE APCheq SET ChequeAmount = 100");
            },
            payables::ChequeRefusal::AmountUnlikeAllocations },
        RefusalCase { "NoBankAccount",
            [](APChequePosting &, store::Database &db) {
                db.exec("UPDATE Bank SET BankGLAccountID = NULL");
            },
            payables::ChequeRefusal::NoBankAccount },
        RefusalCase { "VendorCurrencyGone",
            [](APChequePosting &, store::Database &db) {
                db.exec("UPDATE Vendor SET CurrencyID = 9 WHERE VendorID = 10005");
            },
            payables::ChequeRefusal::NoPayablesAccount },
        RefusalCase { "NoExchangeAccountWhenConverted",
            [](APChequePosting &, store::Database &db) {
                // At rate 2 the 3.00 discount becomes 6.00, and the 3.00 difference needs the
                // exchange account just removed. Without a conversion there would be no such line
                // to place.
                db.exec("UPDATE Currency SET ExchangeRate = 2, GainLossExchangeGLAccntID = NULL");
            },
            payables::ChequeRefusal::NoExchangeAccount }),
    [](const auto &info) { return std::string(info.param.name); });

// Each cheque must be posted whole or not at all: those before the failure stay, the failing one
// leaves no trace, and those after it are not tried.
TEST_F(APChequePosting, AFailurePartWayLeavesWholeChequesPostedAndNoneAfter)
{
    for (int i = 0; i < 4; ++i) {
        addInvoice({ 10 + i, 10005, QStringLiteral("A%1").arg(i), 1000, 1000 });
        addCheque(i, 5000 + i, 10005, 1, 1000);
        addAllocation(i, 10 + i, 1, 1000);
    }
    SKIP_ON_SERVER("the failure is injected with an SQLite trigger");
    // Marking the third cheque posted fails.
    db()->exec("CREATE TRIGGER failThird BEFORE UPDATE OF Posted ON APCheq"
               " WHEN NEW.ChequeID = 2 BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const core::PostingResult result = postAll();
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.failedDocument, 2);
    EXPECT_EQ(result.posted, 2);
    EXPECT_EQ(rowsText("SELECT ChequeID FROM APCheq WHERE Posted = 1 ORDER BY ChequeID"), "0 1");
    // Invoices 10 and 11 belong to cheques 0 and 1. Invoice 12 still owes its amount, so the third
    // cheque's payment did not survive.
    EXPECT_EQ(
        rowsText("SELECT APInvoiceID FROM APInv WHERE Owing = 0 ORDER BY APInvoiceID"), "10 11");
    EXPECT_EQ(rowCount("JV"), 2);
    // Two cheques of 10.00 against a vendor without a balance row: 0 - 1000 - 1000.
    EXPECT_EQ(balance(10005), -2000);
}

} // namespace
