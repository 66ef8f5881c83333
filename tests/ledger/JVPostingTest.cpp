/*
 * Tests posting vouchers to the history (GLHist) and the totals per account and year (GLActual),
 * and taking them back out. The tests share one rule: GLActual must equal the sums of GLHist, and
 * a voucher is written whole or not at all. Generated ledgers check this in bulk, hand-made
 * vouchers check the exact rows, refusals and failed writes, and a comparison holds the set-wise
 * writing to the results of the row-by-row one. The last tests cover the editor's rules for
 * balance and for offering to unpost.
 */
#include "LedgerFixture.h"

#include "core/PostingRun.h"
#include "generate/JVGenerator.h"
#include "ledger/JVPosting.h"
#include "ledger/LedgerError.h"
#include "store/AutoInc.h"
#include "store/BatchRun.h"
#include "store/Database.h"

#include "ledger/AccountUsage.h"

#include <algorithm>
#include <limits>
#include <random>

using namespace ledgertest;

namespace {

// Posting invariants over generated vouchers ---------------------------------

// The GLActual amount (alias a) of the period `period` names.
QString periodAmountCase(const char *period)
{
    // Builds one CASE that picks the amount column by period number, as GLActual keeps twelve
    // columns where GLHist has a row per period. Period 3 gives "WHEN 3 THEN a.Amount3"; a period
    // outside 1 to 12 matches no branch and yields NULL.
    QString sql = QStringLiteral("CASE %1").arg(QString::fromLatin1(period));
    for (int p = 1; p <= 12; ++p)
        sql += QStringLiteral(" WHEN %1 THEN a.Amount%1").arg(p);
    return sql + QStringLiteral(" END");
}

// The largest amount that fits, in ten-thousandths. Adding even 1 to it overflows, which the
// refusal cases build on.
constexpr qint64 maxRaw = std::numeric_limits<qint64>::max();

struct GeneratedCase
{
    const char *name;
    int count;
    int lines;
    int firstPeriod;
    int lastPeriod;
    int accounts;
    int autoReverseEvery;
};

// GoogleTest finds this by argument type and prints the case's name in failure messages instead of
// the bytes of the struct.
void PrintTo(const GeneratedCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostingInvariants : public LedgerFixture, public ::testing::WithParamInterface<GeneratedCase>
{
protected:
    // Holds only while the history and the totals were both written by posting; a test that puts
    // opening amounts into GLActual by hand can't use it.
    void checkLedgerAgreesWithHistory()
    {
        EXPECT_EQ(actualAmounts(), historyAmounts())
            << "GLActual differs from the sum of GLHist for some account, year and period";
        // The comparison above can't tell 0 from NULL, since actualAmounts() leaves out zero
        // amounts. This query catches a touched period whose column was never filled.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT GLAccountID, GLYear,"
                                        " GLPeriod FROM GLHist) h JOIN GLActual a USING"
                                        " (GLAccountID, GLYear) WHERE %1 IS NULL")
                             .arg(periodAmountCase("h.GLPeriod"))),
            QVariant(qint64(0)))
            << "a period that history touched is empty in GLActual";
        // Each voucher balances, and its reversal falls as a whole into one period, so every
        // single period must sum to zero, not just the ledger.
        EXPECT_EQ(scalar("SELECT count(*) FROM (SELECT GLYear, GLPeriod FROM GLHist"
                         " GROUP BY 1, 2 HAVING sum(Amount) <> 0) unbalanced")
                      .toInt(),
            0)
            << "a period's total is not zero";
    }
};

TEST_P(PostingInvariants, LedgerEqualsHistoryAndUnpostingEmptiesBoth)
{
    const GeneratedCase &c = GetParam();
    ledger::VoucherGeneration g;
    g.linesPerVoucher = c.lines;
    g.year = 2024;
    g.firstPeriod = c.firstPeriod;
    g.lastPeriod = c.lastPeriod;
    g.accounts = c.accounts;
    g.autoReverseEvery = c.autoReverseEvery;
    const std::vector<qint64> ids = ledger::generateVouchers(*db(), c.count, g);
    // The later checks compare with c.count, so a generator that made fewer vouchers would spoil
    // them; the test stops here instead.
    ASSERT_EQ(int(ids.size()), c.count);
    ASSERT_EQ(ledger::countUnpostedVouchers(*db()), c.count);
    EXPECT_EQ(scalar("SELECT count(*) FROM JV WHERE JVAmount <>"
                     " (SELECT sum(CASE WHEN GLAmount > 0 THEN GLAmount ELSE 0 END) FROM JVDet d"
                     " WHERE d.JVID = JV.JVID)")
                  .toInt(),
        0)
        << "JVAmount is the total of the debit lines";

    // The callback runs once for each voucher with the number done so far: 1, 2, 3 up to the
    // count, without skips or repeats.
    int progressCalls = 0;
    const core::PostingResult r = ledger::postUnpostedVouchers(*db(), [&](int done) {
        ++progressCalls;
        EXPECT_EQ(done, progressCalls);
        EXPECT_LE(done, c.count);
    });
    EXPECT_FALSE(r.error.has_value()) << r.error->text().toStdString();
    EXPECT_TRUE(r.refused.empty());
    EXPECT_EQ(r.posted, c.count);
    EXPECT_EQ(progressCalls, c.count);
    EXPECT_EQ(ledger::countUnpostedVouchers(*db()), 0);

    // A line writes one history row, or two when its voucher reverses itself: four lines make 4
    // rows, or 8 with AutoReverse = 1.
    const int expectedRows
        = scalar("SELECT sum(1 + JV.AutoReverse) FROM JVDet JOIN JV USING (JVID)").toInt();
    EXPECT_EQ(rowCount("GLHist"), expectedRows);
    EXPECT_EQ(r.rows, expectedRows);
    // Checked voucher by voucher as well, because a row missing from one and an extra row in
    // another would leave the overall count right.
    EXPECT_EQ(
        scalar("SELECT count(*) FROM JV WHERE"
               " (SELECT count(*) FROM GLHist h WHERE h.JVID = JV.JVID) <>"
               " (SELECT count(*) FROM JVDet d WHERE d.JVID = JV.JVID) * (1 + JV.AutoReverse)")
            .toInt(),
        0)
        << "a voucher's history rows differ from its line count";
    // Year * 12 + period numbers the periods without a break at the year's end: 12/2024 is 24300
    // and 1/2025 is 24301, so a December voucher's reversal belongs in January.
    EXPECT_EQ(
        scalar("SELECT count(*) FROM GLHist h JOIN JV j USING (JVID) WHERE h.TransType = '凭证颠倒'"
               " AND h.GLYear * 12 + h.GLPeriod <> j.GLYear * 12 + j.GLPeriod + 1")
            .toInt(),
        0)
        << "a reversal row is not in the period after its voucher's";
    checkLedgerAgreesWithHistory();

    // Taking every voucher back out, in another order, empties the history
    // and leaves the totals rows with 0.00.
    const int actualRows = rowCount("GLActual");
    std::vector<qint64> order = ids;
    // The fixed seed gives the same order on each run, so that a failure can be repeated.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (qint64 id : order)
        ledger::unpostVoucher(*db(), id);
    EXPECT_EQ(rowCount("GLHist"), 0);
    // The totals rows outlive the vouchers: amounts return to zero but no row is deleted, so the
    // count stays while actualAmounts() comes back empty.
    EXPECT_EQ(rowCount("GLActual"), actualRows);
    EXPECT_TRUE(actualAmounts().empty());
    EXPECT_EQ(ledger::countUnpostedVouchers(*db()), c.count);
}

// "YearEndAllReversed" puts the vouchers in period 12, so that reversals need a totals row of
// 2025. "ManyLinesFewAccounts" spreads nine lines over three accounts, so that several lines of
// one voucher must add into the same total.
INSTANTIATE_TEST_SUITE_P(Generated, PostingInvariants,
    ::testing::Values(GeneratedCase { "OnePeriod", 200, 4, 3, 3, 200, 0 },
        GeneratedCase { "WholeYearEveryThirdReversed", 300, 4, 1, 12, 50, 3 },
        GeneratedCase { "YearEndAllReversed", 60, 2, 12, 12, 20, 1 },
        GeneratedCase { "ManyLinesFewAccounts", 120, 9, 1, 12, 3, 2 }),
    [](const auto &info) { return std::string(info.param.name); });

// What one voucher writes ------------------------------------------------------

using Posting = LedgerFixture;

TEST_F(Posting, HistoryRowsCopyTheVoucherAndReversalGoesToNextYear)
{
    // Period 12 with a reversal makes one voucher touch two years, and so two totals rows for each
    // account.
    VoucherSpec v;
    v.year = 2024;
    v.period = 12;
    v.number = 1007;
    v.date = QStringLiteral("2024-12-31");
    v.autoReverse = true;
    v.source = QStringLiteral("应付");
    v.transType = QStringLiteral("票据");
    v.lines = { { 11, 1502500 }, { 12, -1502500 } };
    const qint64 id = addVoucher(v);
    // Each reference gets a different value, so that a swapped column would show up in the dump
    // below.
    db()->exec("UPDATE JV SET VendorID = 7, APInvoiceID = 8, ChequeID = 9, CustomerID = 10,"
               " ARInvoiceID = 11, PaymentID = 12, UNARInvoiceID = 13, ARInvoicePAYID = 14,"
               " ARInvoicePOSPAYID = 15 WHERE JVID = ?",
        { id });

    EXPECT_EQ(ledger::postVoucher(*db(), id), std::nullopt);

    // Each line's own row is followed directly by its reversal, which changes the period, the
    // TransType and the sign but keeps the source, number and date. References 7 to 12 are copied
    // and followed by the JVID 1; the values 13, 14 and 15 are not copied, and their columns stay
    // NULL.
    const std::vector<std::string> expected = {
        "1|11|2024|12|应付|票据|1007|2024-12-31|1502500|测试凭证|7|8|9|10|11|12|1|NULL|NULL|NULL",
        "2|11|2025|1|应付|凭证颠倒|1007|2024-12-31|-1502500|测试凭证|7|8|9|10|11|12|1|NULL|NULL|"
        "NULL",
        "3|12|2024|12|应付|票据|1007|2024-12-31|-1502500|测试凭证|7|8|9|10|11|12|1|NULL|NULL|NULL",
        "4|12|2025|1|应付|凭证颠倒|1007|2024-12-31|1502500|测试凭证|7|8|9|10|11|12|1|NULL|NULL|NULL"
    };
    EXPECT_EQ(dump("GLHist"), expected);
    EXPECT_TRUE(posted(id));

    const Amounts totals = { { { 11, 2024, 12 }, 1502500 }, { { 11, 2025, 1 }, -1502500 },
        { { 12, 2024, 12 }, -1502500 }, { { 12, 2025, 1 }, 1502500 } };
    EXPECT_EQ(actualAmounts(), totals);
    // Two accounts in two years make four new rows. Posting leaves the opening balance NULL, not
    // 0.
    EXPECT_EQ(
        scalar("SELECT count(*) FROM GLActual WHERE ActualBudget = 'A' AND OpeningBal IS NULL"),
        QVariant(qint64(4)));
}

TEST_F(Posting, LinesAddIntoExistingTotals)
{
    // The row already has an opening balance and an amount in another period, to show that posting
    // changes period 3 alone.
    db()->exec(
        "INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, OpeningBal, Amount3, Amount5)"
        " VALUES (1, 2024, 'A', 5000000, 10000, 20000)");
    VoucherSpec v;
    v.lines = { { 1, 30000 }, { 1, 40000 }, { 2, -70000 } };
    const qint64 id = addVoucher(v);
    ASSERT_EQ(ledger::postVoucher(*db(), id), std::nullopt);
    // Both lines of account 1 add to what was there: 10000 + 30000 + 40000 = 80000.
    EXPECT_EQ(scalar("SELECT OpeningBal || ',' || Amount3 || ',' || Amount5 FROM GLActual"
                     " WHERE GLAccountID = 1"),
        QVariant(QString("5000000,80000,20000")));
    EXPECT_EQ(
        scalar("SELECT Amount3 FROM GLActual WHERE GLAccountID = 2"), QVariant(qint64(-70000)));

    // Unposting takes the amounts back out; the row it made stays with 0.00.
    ledger::unpostVoucher(*db(), id);
    // Account 1 is back at 10000 and its unused periods are still NULL. Account 2 had no row
    // before, so its 0 is the trace the posting leaves.
    EXPECT_EQ(dump("GLActual"),
        (std::vector<std::string> { "1|2024|A|5000000|NULL|NULL|10000|NULL|20000|"
                                    "NULL|NULL|NULL|NULL|NULL|NULL|NULL",
            "2|2024|A|NULL|NULL|NULL|0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL" }));
}

// Refused vouchers ---------------------------------------------------------------

struct RefusalCase
{
    const char *name;
    VoucherSpec voucher;
    // The reason expected from posting; the run's own notes carry it as a plain number and are
    // converted back for the comparison.
    ledger::Refusal reason;
    const char *text; // empty: not checked
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

// Without a second argument the voucher gets a balanced pair of 100.00. An explicit {} as the
// second argument is something else: a voucher with no lines, as withLines({}, {}) makes below.
VoucherSpec withLines(
    VoucherSpec v, std::vector<LineSpec> lines = { { 1, 1000000 }, { 2, -1000000 } })
{
    v.lines = std::move(lines);
    return v;
}

// Starts from the balanced voucher and lets the case spoil one field, so that the refusal can have
// no other cause. The parameter is a plain function pointer, so the lambdas passed here can't
// capture anything.
VoucherSpec refusalVoucher(void (*change)(VoucherSpec &))
{
    VoucherSpec v = withLines({});
    change(v);
    return v;
}

class Refusals : public LedgerFixture, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(Refusals, VoucherIsListedAndNothingOfItWritten)
{
    const RefusalCase &c = GetParam();
    // Good vouchers stand on both sides of the bad one: the first shows that earlier work is kept,
    // the second that the run goes on. The first also leaves 5.00 in period 3, which the total
    // overflow cases need.
    const qint64 before = addSimpleVoucher(2024, 3, 50000);
    const qint64 bad = addVoucher(c.voucher);
    const qint64 after = addSimpleVoucher(2024, 4, 60000);

    // The identifiers are passed by hand, because the list of unposted vouchers would leave out
    // the one already posted in "PostedMeanwhile".
    const core::PostingResult r
        = core::runPosting(*db(), *ledger::voucherPosting(*db()), { before, bad, after });
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(r.posted, 2);
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].document, bad);
    EXPECT_EQ(ledger::Refusal(r.refused[0].reason), c.reason);
    if (*c.text) {
        EXPECT_EQ(r.refused[0].text, QString::fromUtf8(c.text));
    }
    // A refusal leaves the mark as it was: set for "PostedMeanwhile", clear for the other cases.
    EXPECT_EQ(posted(bad), c.voucher.posted);
    EXPECT_EQ(historyRowsOf(bad), 0);
    EXPECT_TRUE(posted(before));
    EXPECT_TRUE(posted(after));
    // Two lines from each of the two good vouchers.
    EXPECT_EQ(rowCount("GLHist"), 4);
    // The history numbers run on past the refused voucher (one whose writes were rolled back
    // included) without a gap or a repeat, and the counter says so.
    EXPECT_EQ(scalar("SELECT count(DISTINCT GLHistID) FROM GLHist"), QVariant(qint64(4)));
    // Four different numbers with 4 as the highest can only be 1 to 4, so the refused voucher used
    // up none.
    EXPECT_EQ(scalar("SELECT max(GLHistID) FROM GLHist"), QVariant(qint64(4)));
    EXPECT_EQ(store::lastAutoInc(*db(), "GLHist"), 4);
    EXPECT_EQ(actualAmounts(), historyAmounts());
    // Amounts stay integers (ten-thousandths), never a REAL, on either back end.
    store::Statement amounts = db()->prepare("SELECT Amount3, Amount4 FROM GLActual");
    // The voucher before fills Amount3 and the one after Amount4. Amount4 may still be NULL, as a
    // case can reach accounts that the later voucher doesn't touch.
    while (amounts.step()) {
        EXPECT_EQ(amounts.column(0).typeId(), QMetaType::LongLong);
        EXPECT_TRUE(amounts.columnIsNull(1) || amounts.column(1).typeId() == QMetaType::LongLong);
    }
}

// "Unbalanced" is off by 100 ten-thousandths, shown as 0.01. In "TotalOverflows" account 1 holds
// 50000 and would get maxRaw - 10000 more, which is 40000 too many. "CreditTotalOverflows" lists
// account 2 first, so that its total of -50000 passes the lower limit instead. "LinesWrapAround"
// would look balanced to a sum that wraps, so the overflow must be noticed while adding.
INSTANTIATE_TEST_SUITE_P(Cases, Refusals,
    ::testing::Values(
        RefusalCase { "Unbalanced", withLines({}, { { 1, 1000000 }, { 2, -999900 } }),
            ledger::Refusal::Unbalanced, "凭证 1001 (3/2024): 借和贷超金额不相符 0.01" },
        RefusalCase { "OnlyADebit", withLines({}, { { 1, 1000000 } }), ledger::Refusal::Unbalanced,
            "凭证 1001 (3/2024): 借和贷超金额不相符 100.00" },
        RefusalCase { "Period13", refusalVoucher([](VoucherSpec &v) { v.period = 13; }),
            ledger::Refusal::PeriodOutOfRange, "凭证 1001 (13/2024): 月份不合法" },
        RefusalCase { "Period0", refusalVoucher([](VoucherSpec &v) { v.period = 0; }),
            ledger::Refusal::PeriodOutOfRange, "" },
        RefusalCase { "NoPeriod", refusalVoucher([](VoucherSpec &v) { v.period = QVariant(); }),
            ledger::Refusal::PeriodOutOfRange, "" },
        RefusalCase { "NoYear", refusalVoucher([](VoucherSpec &v) { v.year = QVariant(); }),
            ledger::Refusal::PeriodOutOfRange, "" },
        RefusalCase { "NoNumber", refusalVoucher([](VoucherSpec &v) { v.number = QVariant(); }),
            ledger::Refusal::MissingNumberOrDate, "" },
        RefusalCase { "NoDate", refusalVoucher([](VoucherSpec &v) { v.date = QVariant(); }),
            ledger::Refusal::MissingNumberOrDate, "" },
        RefusalCase { "LineWithoutAccount",
            withLines({}, { { 1, 1000000 }, { QVariant(), -1000000 } }),
            ledger::Refusal::LineWithoutAccount, "" },
        RefusalCase { "PostedMeanwhile", refusalVoucher([](VoucherSpec &v) { v.posted = true; }),
            ledger::Refusal::AlreadyPosted, "" },
        // 2^64 ten-thousandths, which wraps to 0 in 64 bits.
        RefusalCase { "LinesWrapAround", withLines({}, { { 1, maxRaw }, { 2, maxRaw }, { 3, 2 } }),
            ledger::Refusal::AmountOverflow, "凭证 1001 (3/2024): 金额超出范围, 无法登帐" },
        // Balanced, but account 1 already holds 5.00 in the period.
        RefusalCase { "TotalOverflows",
            withLines({}, { { 1, maxRaw - 10000 }, { 2, 10000 - maxRaw } }),
            ledger::Refusal::AmountOverflow, "" },
        RefusalCase { "CreditTotalOverflows",
            withLines({}, { { 2, 9999 - maxRaw }, { 1, maxRaw - 9999 } }),
            ledger::Refusal::AmountOverflow, "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Posting, TwoLargeVouchersNeverStoreATotalThatWrapsOrIsNoInteger)
{
    // 900 trillion each: the second would take the totals past what fits.
    const qint64 large = 9000000000000000000;
    const qint64 first = addSimpleVoucher(2024, 3, large);
    const qint64 second = addSimpleVoucher(2024, 3, large);
    // The first voucher's 9000000000000000000 leaves room for these 10000 but not for the second
    // voucher, so a refusal must not end the run or leave its amount in the totals.
    const qint64 third = addSimpleVoucher(2024, 3, 10000);
    const core::PostingResult r = ledger::postUnpostedVouchers(*db());
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(r.posted, 2);
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].document, second);
    EXPECT_TRUE(posted(first));
    EXPECT_FALSE(posted(second));
    EXPECT_TRUE(posted(third));
    EXPECT_EQ(historyRowsOf(second), 0);
    // Exact digits matter: a total turned into a floating-point value could not hold the last
    // 10000 reliably, and a wrapped one would change its sign.
    EXPECT_EQ(dump("GLActual"),
        (std::vector<std::string> {
            "1|2024|A|NULL|NULL|NULL|9000000000000010000|NULL|NULL|NULL|NULL|NULL|NULL|NULL|"
            "NULL|NULL",
            "2|2024|A|NULL|NULL|NULL|-9000000000000010000|NULL|NULL|NULL|NULL|NULL|NULL|NULL|"
            "NULL|NULL" }));

    // One voucher alone is refused the same way, with nothing written.
    EXPECT_EQ(ledger::postVoucher(*db(), second)->reason, ledger::Refusal::AmountOverflow);
    EXPECT_FALSE(posted(second));
    // Still the two lines each of the first and third vouchers.
    EXPECT_EQ(rowCount("GLHist"), 4);
    // A refusal on this path must also close the transaction it opened, or later work would run
    // inside it.
    EXPECT_EQ(db()->transactionDepth(), 0);
}

TEST_F(Posting, ZeroLineHoldsZeroInItsPeriod)
{
    // The zero line sits between two that balance, on an account no other line uses.
    const qint64 id = addVoucher(withLines({}, { { 1, 10000 }, { 3, 0 }, { 2, -10000 } }));
    ASSERT_EQ(ledger::postVoucher(*db(), id), std::nullopt);
    const QVariant amount3 = scalar("SELECT Amount3 FROM GLActual WHERE GLAccountID = 3");
    // toLongLong() gives 0 for a NULL too, so the type is checked first: the period must hold a
    // real 0, while period 4 stays NULL.
    EXPECT_EQ(amount3.typeId(), QMetaType::LongLong);
    EXPECT_EQ(amount3.toLongLong(), 0);
    EXPECT_TRUE(scalar("SELECT Amount4 FROM GLActual WHERE GLAccountID = 3").isNull());
    EXPECT_EQ(rowCount("GLActual"), 3);
}

TEST_F(Posting, PostedAccountKeepsItsTotalsRowAfterUnpostAndDelete)
{
    db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType)"
               " VALUES (1, '1001', '现金', 1), (2, '2001', '应付', 2)");
    const qint64 id = addSimpleVoucher(2024, 3, 10000);
    ASSERT_EQ(ledger::postVoucher(*db(), id), std::nullopt);
    ledger::unpostVoucher(*db(), id);
    // Lines and voucher are deleted after unposting, so neither they nor history rows can be what
    // still ties up the accounts.
    db()->exec("DELETE FROM JVDet WHERE JVID = ?", { id });
    db()->exec("DELETE FROM JV WHERE JVID = ?", { id });
    for (qint64 account : { 1, 2 }) {
        // The totals row left by unposting, though it holds only zeros, still counts as a use of
        // the account, and its reason is the one reported.
        const ledger::AccountUse *use = ledger::findAccountUse(*db(), account);
        ASSERT_NE(use, nullptr);
        EXPECT_STREQ(use->reason, "该科目总帐汇总数据已存在");
    }
}

TEST_F(Posting, VoucherDeletedMeanwhileIsListed)
{
    // No voucher 42 exists, which to the run is the same as one deleted after the list was made.
    // It becomes a refusal, not an error that stops the run.
    const core::PostingResult r = core::runPosting(*db(), *ledger::voucherPosting(*db()), { 42 });
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(ledger::Refusal(r.refused[0].reason), ledger::Refusal::NotFound);
    EXPECT_EQ(r.posted, 0);
}

TEST_F(Posting, VoucherWithoutLinesIsPostedWithNoRows)
{
    // With no lines, debit and credit are equal at zero, so the voucher is marked posted and
    // neither table gets a row.
    const qint64 id = addVoucher(withLines({}, {}));
    EXPECT_EQ(ledger::postVoucher(*db(), id), std::nullopt);
    EXPECT_TRUE(posted(id));
    EXPECT_EQ(rowCount("GLHist"), 0);
    EXPECT_EQ(rowCount("GLActual"), 0);
}

// A write that fails half way ------------------------------------------------------

// Makes every GLActual write of `account` fail, as a full disk would: it
// comes after the voucher was marked posted and its history rows written.
void failTotalsOf(store::Database &db, int account)
{
    if (testsupport::companiesOnServer()) {
        // PostgreSQL folds unquoted names to lower case, hence glactual. One trigger covers both
        // insert and update there, and RETURN NEW lets the writes for other accounts go through.
        db.execScript(
            QStringLiteral("CREATE FUNCTION fail_totals() RETURNS trigger LANGUAGE plpgsql AS"
                           " $$BEGIN IF NEW.glaccountid = %1 THEN RAISE EXCEPTION 'disk full';"
                           " END IF; RETURN NEW; END$$;"
                           "CREATE TRIGGER fail_totals BEFORE INSERT OR UPDATE ON glactual"
                           " FOR EACH ROW EXECUTE FUNCTION fail_totals();")
                .arg(account));
        return;
    }
    // An SQLite trigger names a single event, so insert and update need one each. Being TEMP, they
    // belong to this connection and don't change the company's own schema.
    db.execScript(
        QStringLiteral("CREATE TEMP TRIGGER failInsert BEFORE INSERT ON main.GLActual"
                       " WHEN NEW.GLAccountID = %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                       "CREATE TEMP TRIGGER failUpdate BEFORE UPDATE ON main.GLActual"
                       " WHEN NEW.GLAccountID = %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END;")
            .arg(account));
}

TEST_F(Posting, FailureKeepsWholeVouchersAndStopsTheRun)
{
    const qint64 first = addSimpleVoucher(2024, 3, 10000);
    // Account 99 takes the credit side, so the voucher is valid in itself and fails only when its
    // totals are written.
    const qint64 failing = addSimpleVoucher(2024, 3, 20000, 1, 99);
    const qint64 last = addSimpleVoucher(2024, 3, 30000);
    failTotalsOf(*db(), 99);

    // Unlike a refusal, a failed write ends the run: the result names the voucher it failed on and
    // counts just the one before it, with its two rows.
    const core::PostingResult r = ledger::postUnpostedVouchers(*db());
    ASSERT_TRUE(r.error.has_value());
    EXPECT_TRUE(r.error->text().contains("disk full"));
    EXPECT_EQ(r.failedDocument, failing);
    EXPECT_EQ(r.posted, 1);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(db()->transactionDepth(), 0);

    EXPECT_TRUE(posted(first));
    EXPECT_FALSE(posted(failing));
    EXPECT_EQ(historyRowsOf(failing), 0);
    // This voucher is valid and would have posted; it stays unposted because the run stopped
    // before it.
    EXPECT_FALSE(posted(last));
    EXPECT_EQ(rowCount("GLHist"), 2);
    // Anything the failing voucher had already added to account 1 must be gone as well, or the
    // totals would exceed the history.
    EXPECT_EQ(actualAmounts(), historyAmounts());

    // The single-voucher entry throws and leaves the voucher as it was.
    EXPECT_THROW(ledger::postVoucher(*db(), failing), store::Error);
    EXPECT_FALSE(posted(failing));
    EXPECT_EQ(rowCount("GLHist"), 2);
}

// Writing a batch's vouchers together -------------------------------------------------

// Notes in table "seen" how many history rows there are at each insert into GLActual.
void noteHistoryAtTotals(store::Database &db)
{
    if (testsupport::companiesOnServer()) {
        // The function must return NEW, since a BEFORE trigger that returns NULL would silently
        // skip the insert into glactual.
        db.execScript(
            QStringLiteral("CREATE TABLE seen (n bigint);"
                           "CREATE FUNCTION note_seen() RETURNS trigger LANGUAGE plpgsql AS"
                           " $$BEGIN INSERT INTO seen SELECT count(*) FROM glhist; RETURN NEW;"
                           " END$$;"
                           "CREATE TRIGGER note_seen BEFORE INSERT ON glactual"
                           " FOR EACH ROW EXECUTE FUNCTION note_seen();"));
        return;
    }
    // The count is taken before the totals row goes in, so a low number means totals were written
    // while few history rows existed yet.
    db.execScript(QStringLiteral("CREATE TEMP TABLE seen (n INTEGER);"
                                 "CREATE TEMP TRIGGER noteSeen BEFORE INSERT ON main.GLActual"
                                 " BEGIN INSERT INTO seen SELECT count(*) FROM main.GLHist; END;"));
}

struct ShapeCase
{
    const char *name;
    int batchMs; // the run's batch length: long for one batch, 1 for many
};

void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostingShapes : public LedgerFixture, public ::testing::WithParamInterface<ShapeCase>
{
protected:
    // Everything a run leaves behind or reports, so that two runs can be compared field by field.
    // The history dump includes the GLHistIDs, and refused pairs a voucher with its reason in the
    // order of refusal.
    struct Outcome
    {
        std::vector<std::string> jv, history, totals;
        qint64 lastHistoryId = 0;
        int posted = 0, rows = 0;
        std::vector<std::pair<qint64, int>> refused;
    };

    Outcome postAs(ledger::PostingShape shape, const std::vector<qint64> &ids)
    {
        // Set before each run, so that both shapes work with the batch length of the current case.
        store::setBatchLength(*db(), GetParam().batchMs);
        const core::PostingResult r
            = core::runPosting(*db(), *ledger::voucherPostingAs(*db(), shape), ids);
        EXPECT_FALSE(r.error.has_value()) << r.error->text().toStdString();
        Outcome o { dump("JV"), dump("GLHist"), dump("GLActual"),
            store::lastAutoInc(*db(), "GLHist"), r.posted, r.rows, {} };
        for (const core::PostingNote &n : r.refused)
            o.refused.emplace_back(n.document, n.reason);
        return o;
    }

    // Puts the company back as it was before a posting run.
    void undoPosting(const std::vector<std::string> &totals, qint64 lastHistoryId,
        const std::vector<qint64> &unposted)
    {
        db()->exec("DELETE FROM GLHist");
        db()->exec("DELETE FROM GLActual");
        // Only the listed vouchers are cleared. One that was posted before the first run must be
        // left out of the list, or the second run would post it instead of refusing it.
        for (qint64 id : unposted)
            db()->exec("UPDATE JV SET Posted = 0 WHERE JVID = ?", { id });
        // The counter goes back too; otherwise the second run would number its history rows
        // differently and the dumps could not match.
        store::setLastAutoInc(*db(), "GLHist", lastHistoryId);
        for (const std::string &row : totals) {
            const QStringList f = QString::fromStdString(row).split(u'|');
            QVariantList values;
            // The dump writes a missing value as the word NULL, which must become a real null
            // again: an empty period and a 0 are different results here.
            for (const QString &v : f)
                values << (v == u"NULL" ? QVariant() : QVariant(v));
            // The values come from text, so the numbers are cast back to integers. The columns
            // stand in the order of the dump's sixteen fields: account, year, kind, opening
            // balance and twelve amounts.
            db()->exec("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, OpeningBal,"
                       " Amount1, Amount2, Amount3, Amount4, Amount5, Amount6, Amount7, Amount8,"
                       " Amount9, Amount10, Amount11, Amount12) VALUES (CAST(? AS BIGINT),"
                       " CAST(? AS BIGINT), ?, CAST(? AS BIGINT), CAST(? AS BIGINT),"
                       " CAST(? AS BIGINT), CAST(? AS BIGINT), CAST(? AS BIGINT),"
                       " CAST(? AS BIGINT), CAST(? AS BIGINT), CAST(? AS BIGINT),"
                       " CAST(? AS BIGINT), CAST(? AS BIGINT), CAST(? AS BIGINT),"
                       " CAST(? AS BIGINT), CAST(? AS BIGINT))",
                values);
        }
    }
};

TEST_P(PostingShapes, SetsLeaveTheRowsOfTheRowByRowWriting)
{
    // A generated ledger with reversals, totals already held and history numbers already used,
    // plus vouchers the run refuses among the ones it posts.
    ledger::VoucherGeneration g;
    g.year = 2024;
    g.accounts = 40;
    g.autoReverseEvery = 3;
    std::vector<qint64> ids = ledger::generateVouchers(*db(), 150, g);
    // Every third account already has a totals row and the others have none, so the run must both
    // add to rows and create them.
    db()->exec("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, OpeningBal, Amount3)"
               " SELECT GLAccountID, 2024, 'A', 5000000, 10000 FROM GLAccnt WHERE GLAccountID % 3"
               " = 0");
    // Uses up 17 numbers, so that the history does not start at 1 and a writer that ignores the
    // counter would be found out.
    store::reserveAutoInc(*db(), "GLHist", 17);
    const qint64 unbalanced = addVoucher(withLines({}, { { 1, 10000 }, { 2, -9999 } }));
    const qint64 empty = addVoucher(withLines({}, {}));
    // Starts with a zero line, lists account 3 before 2, and reverses into January 2025: this
    // checks line order, zero amounts and the change of year in one voucher.
    VoucherSpec december = withLines({}, { { 1, 0 }, { 3, 250000 }, { 2, -250000 } });
    december.period = 12;
    december.autoReverse = true;
    const qint64 yearEnd = addVoucher(december);
    VoucherSpec done = withLines({});
    done.posted = true;
    const qint64 posted = addVoucher(done);
    // The extra vouchers go in after the first 40, inside the run and not at its edge. ids[3]
    // appears a second time, after the run has posted it, and 999999 does not exist.
    ids.insert(ids.begin() + 40, { unbalanced, empty, yearEnd, posted, ids[3], 999999 });

    const std::vector<std::string> totalsBefore = dump("GLActual");
    const qint64 lastBefore = store::lastAutoInc(*db(), "GLHist");
    const Outcome rowByRow = postAs(ledger::PostingShape::RowByRow, ids);
    // The 150 generated vouchers, the empty one and the year-end one are posted. Refused are, in
    // order, the unbalanced one, the one already posted, the repeated ids[3] and 999999, so index
    // 2 is the repeat.
    ASSERT_EQ(rowByRow.posted, 152);
    ASSERT_EQ(rowByRow.refused.size(), 4u);
    EXPECT_EQ(ledger::Refusal(rowByRow.refused[2].second), ledger::Refusal::AlreadyPosted);

    std::vector<qint64> unposted(ids.begin(), ids.end());
    // The voucher posted from the start keeps its mark. The entry for 999999 can stay, as its
    // update matches no row.
    unposted.erase(std::find(unposted.begin(), unposted.end(), posted));
    undoPosting(totalsBefore, lastBefore, unposted);
    // Makes sure the starting point is restored; from a different one the comparison below would
    // mean nothing.
    ASSERT_EQ(dump("GLActual"), totalsBefore);
    // Installed after undoPosting, whose own inserts into GLActual would otherwise be noted as
    // well.
    noteHistoryAtTotals(*db());
    const Outcome sets = postAs(ledger::PostingShape::Sets, ids);
    // Written together in groups of 32: the history rows of the first group, of at least two
    // lines each, come before its first totals row.
    if (GetParam().batchMs > 1000) {
        // 32 vouchers of two lines or more give at least 64 history rows. With a batch of 1 ms a
        // group may be cut short, so the check is left to the long batch.
        EXPECT_GE(scalar("SELECT min(n) FROM seen").toInt(), 64);
    }

    EXPECT_EQ(sets.jv, rowByRow.jv);
    EXPECT_EQ(sets.history, rowByRow.history);
    EXPECT_EQ(sets.totals, rowByRow.totals);
    EXPECT_EQ(sets.lastHistoryId, rowByRow.lastHistoryId);
    EXPECT_EQ(sets.posted, rowByRow.posted);
    EXPECT_EQ(sets.rows, rowByRow.rows);
    EXPECT_EQ(sets.refused, rowByRow.refused);
}

TEST_P(PostingShapes, AVoucherWhoseTotalOverflowsIsRefusedAndTheBatchPosted)
{
    // Account 1: the third voucher takes its total past what fits, and so does the fifth, which
    // the sixth would bring back, were they added together. Account 3 already holds a total
    // that the next but last voucher overflows and the last brings back.
    const qint64 large = 4000000000000000000;
    // Period 5 of account 3 starts at 8000000000000000000, about 1.2 * 10^18 below the limit.
    db()->exec("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, Amount5)"
               " VALUES (3, 2024, 'A', 8000000000000000000)");
    std::vector<qint64> ids;
    ids.push_back(addSimpleVoucher(2024, 3, 10000));
    ids.push_back(addSimpleVoucher(2024, 3, large));
    // Account 1 stands at 4 * 10^18 + 10000 here; 6 * 10^18 more would exceed about 9.22 * 10^18,
    // so this voucher is refused. The next 4 * 10^18 still fits and brings the total to 8 * 10^18
    // + 10000.
    ids.push_back(addSimpleVoucher(2024, 3, large + large / 2));
    ids.push_back(addSimpleVoucher(2024, 3, large));
    ids.push_back(addSimpleVoucher(2024, 3, large));
    // Posted, and takes account 1 back to 4 * 10^18 + 10000. Added up together with the voucher
    // before it the sum would fit, but vouchers are judged in order, so the earlier one stays
    // refused.
    ids.push_back(addSimpleVoucher(2024, 3, -large));
    ids.push_back(addSimpleVoucher(2024, 4, 10000));
    // 8 * 10^18 + 2 * 10^18 does not fit, so this is refused; the following -2 * 10^18 is posted
    // and leaves 6 * 10^18.
    ids.push_back(addSimpleVoucher(2024, 5, large / 2, 3, 4));
    ids.push_back(addSimpleVoucher(2024, 5, -large / 2, 3, 4));

    const std::vector<std::string> totalsBefore = dump("GLActual");
    const qint64 lastBefore = store::lastAutoInc(*db(), "GLHist");
    const Outcome rowByRow = postAs(ledger::PostingShape::RowByRow, ids);
    undoPosting(totalsBefore, lastBefore, ids);
    const Outcome sets = postAs(ledger::PostingShape::Sets, ids);

    const int overflow = int(ledger::Refusal::AmountOverflow);
    const std::vector<std::pair<qint64, int>> refused { { ids[2], overflow }, { ids[4], overflow },
        { ids[7], overflow } };
    EXPECT_EQ(rowByRow.refused, refused);
    EXPECT_EQ(sets.refused, refused);
    // Nine vouchers less the three refused.
    EXPECT_EQ(sets.posted, 6);
    EXPECT_EQ(sets.jv, rowByRow.jv);
    EXPECT_EQ(sets.history, rowByRow.history);
    EXPECT_EQ(sets.totals, rowByRow.totals);
    EXPECT_EQ(sets.lastHistoryId, rowByRow.lastHistoryId);
    EXPECT_FALSE(posted(ids[2]));
    EXPECT_TRUE(posted(ids[8]));
    EXPECT_EQ(db()->transactionDepth(), 0);
}

TEST_P(PostingShapes, AFailingWriteNamesItsVoucherAndKeepsTheOnesBefore)
{
    const qint64 first = addSimpleVoucher(2024, 3, 10000);
    const qint64 failing = addSimpleVoucher(2024, 3, 20000, 1, 99);
    addSimpleVoucher(2024, 3, 30000);
    failTotalsOf(*db(), 99);
    store::setBatchLength(*db(), GetParam().batchMs);
    // With the long batch the vouchers can be written together, so a failed write does not by
    // itself tell whose it was. The result must still name the failing voucher and keep the one
    // before it.
    const core::PostingResult r
        = core::runPosting(*db(), *ledger::voucherPostingAs(*db(), ledger::PostingShape::Sets),
            ledger::unpostedVoucherIds(*db()));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.failedDocument, failing);
    EXPECT_EQ(r.posted, 1);
    EXPECT_TRUE(posted(first));
    EXPECT_FALSE(posted(failing));
    // The two rows of the first voucher; the failing one and the one after it leave none.
    EXPECT_EQ(rowCount("GLHist"), 2);
    EXPECT_EQ(actualAmounts(), historyAmounts());
}

// 60000 ms keeps the whole run in one batch, while 1 ms ends batches almost at once, so the
// results are shown not to depend on where a batch ends.
INSTANTIATE_TEST_SUITE_P(Batches, PostingShapes,
    ::testing::Values(ShapeCase { "OneBatch", 60000 }, ShapeCase { "ManyBatches", 1 }),
    [](const auto &info) { return std::string(info.param.name); });

// Unposting --------------------------------------------------------------------------

TEST_F(Posting, UnpostingRestoresBothTablesExactly)
{
    // A ledger that already holds posted vouchers and a year end's rows.
    db()->exec("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, OpeningBal)"
               " VALUES (1, 2024, 'A', 0), (3, 2024, 'A', -250000)");
    ledger::VoucherGeneration g;
    g.year = 2024;
    g.accounts = 6;
    g.autoReverseEvery = 4;
    ledger::generateVouchers(*db(), 40, g);
    ASSERT_EQ(ledger::postUnpostedVouchers(*db()).posted, 40);
    // The state to return to, taken after the first 40 vouchers are posted and before the second
    // 40 exist.
    const auto jv = dump("JV");
    const auto history = dump("GLHist");
    const auto actual = dump("GLActual");

    // A different seed gives a second set of vouchers that differs from the first.
    g.seed = 2;
    std::vector<qint64> more = ledger::generateVouchers(*db(), 40, g);
    ASSERT_EQ(ledger::postUnpostedVouchers(*db()).posted, 40);
    // Shows that the second posting did change the totals, so that taking it back has something to
    // undo.
    ASSERT_NE(dump("GLActual"), actual);
    const Amounts amounts = actualAmounts();
    std::reverse(more.begin(), more.end());
    for (qint64 id : more) {
        const ledger::UnpostResult u = ledger::unpostVoucher(*db(), id);
        // The history rows carry the voucher's JVID, so they are found and deleted; offsetting
        // rows are for history without it.
        EXPECT_GT(u.historyRowsRemoved, 0);
        EXPECT_EQ(u.offsetRowsWritten, 0);
    }
    // Unposting leaves the vouchers themselves in place, so they are deleted before JV is compared
    // with the earlier dump.
    for (qint64 id : more) {
        db()->exec("DELETE FROM JVDet WHERE JVID = ?", { id });
        db()->exec("DELETE FROM JV WHERE JVID = ?", { id });
    }
    EXPECT_EQ(dump("JV"), jv);
    // Compares whole rows with their GLHistIDs: the rows of the first 40 vouchers must be
    // untouched, not merely sum to the same.
    EXPECT_EQ(dump("GLHist"), history);
    ASSERT_NE(actualAmounts(), amounts);
    // The amounts are back; periods the second vouchers touched hold 0.00.
    EXPECT_EQ(actualAmounts(), historyAmounts());
    EXPECT_EQ(rowCount("GLActual"), int(dump("GLActual").size()));
}

TEST_F(Posting, UnpostingHistoryWithoutVoucherIdWritesOffsettingRows)
{
    const qint64 id = addSimpleVoucher(2024, 12, 120000, 1, 2, true);
    // Set before posting, though posting does not copy these three into the history; the
    // offsetting rows further down must have them.
    db()->exec("UPDATE JV SET UNARInvoiceID = 5, ARInvoicePAYID = 6, ARInvoicePOSPAYID = 7");
    ASSERT_EQ(ledger::postVoucher(*db(), id), std::nullopt);
    db()->exec("UPDATE GLHist SET JVID = NULL"); // history brought in from an older version

    // With the JVID gone the history rows can't be tied to the voucher, so none is deleted. Two
    // lines, each with its reversal, give four rows of opposite sign instead.
    const ledger::UnpostResult u = ledger::unpostVoucher(*db(), id);
    EXPECT_EQ(u.historyRowsRemoved, 0);
    EXPECT_EQ(u.offsetRowsWritten, 4);
    EXPECT_FALSE(posted(id));
    EXPECT_EQ(rowCount("GLHist"), 8);
    // The first four rows are the posting's own. The new ones repeat account, period and TransType
    // with the sign turned: 120000 in 12/2024 is offset by -120000, and its reversal in 1/2025 by
    // 120000.
    EXPECT_EQ(rowsText("SELECT GLAccountID || ':' || GLYear || '/' || GLPeriod || ':'"
                       " || TransType || ':' || Amount FROM GLHist"
                       " WHERE GLHistID > 4 ORDER BY GLHistID"),
        QString("1:2024/12:凭证:-120000 1:2025/1:凭证颠倒:120000"
                " 2:2024/12:凭证:120000 2:2025/1:凭证颠倒:-120000"));
    // The offsetting rows are written without a JVID as well, but with the three references taken
    // from the voucher.
    EXPECT_EQ(scalar("SELECT count(*) FROM GLHist WHERE GLHistID > 4 AND JVID IS NULL"
                     " AND UNARInvoiceID = 5 AND ARInvoicePAYID = 6 AND ARInvoicePOSPAYID = 7"),
        QVariant(qint64(4)));
    // The eight rows cancel out for each account and period, so no amount is left over.
    EXPECT_TRUE(historyAmounts().empty());
    EXPECT_EQ(dump("GLActual"),
        (std::vector<std::string> {
            "1|2024|A|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|0",
            "1|2025|A|NULL|0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
            "2|2024|A|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|0",
            "2|2025|A|NULL|0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL" }));
}

TEST_F(Posting, UnpostingAVoucherNotPostedIsRefusedAndChangesNothing)
{
    const qint64 id = addSimpleVoucher(2024, 3, 10000);
    // The text is checked too, which EXPECT_THROW could not do. FAIL() returns from the test if
    // nothing is thrown.
    try {
        ledger::unpostVoucher(*db(), id);
        FAIL() << "unposted a voucher that is not posted";
    } catch (const ledger::Error &e) {
        EXPECT_EQ(e.text(), QString("该凭证已经被另一用户反过帐."));
    }
    EXPECT_EQ(rowCount("GLHist"), 0);
    EXPECT_EQ(rowCount("GLActual"), 0);
    EXPECT_EQ(db()->transactionDepth(), 0);
}

TEST_F(Posting, FailedUnpostingLeavesTheVoucherPosted)
{
    const qint64 id = addSimpleVoucher(2024, 3, 10000, 1, 99);
    ASSERT_EQ(ledger::postVoucher(*db(), id), std::nullopt);
    const auto history = dump("GLHist");
    const auto actual = dump("GLActual");
    // Installed after posting, which needs to write the totals of account 99 itself.
    failTotalsOf(*db(), 99);
    // The failure comes from writing the totals, so the mark and the history must be as before,
    // whichever of them was already changed by then.
    EXPECT_THROW(ledger::unpostVoucher(*db(), id), store::Error);
    EXPECT_TRUE(posted(id));
    EXPECT_EQ(dump("GLHist"), history);
    EXPECT_EQ(dump("GLActual"), actual);
}

// Rules for the editor ------------------------------------------------------------------

TEST(VoucherRules, BalanceChecksOfTheEditor)
{
    struct Row
    {
        // Credits are given as negative amounts, as on the voucher lines, so the difference is the
        // plain sum of the two.
        qint64 debit, credit;
        const char *message;
    };
    // 1000000 - 999900 leaves 100 ten-thousandths, shown as 0.01, and the sign tells which side is
    // larger. Two zeros do balance but get a message of their own, because no amount was entered;
    // an empty text means the voucher may be stored.
    const Row rows[] = {
        { 1000000, -999900, "借和贷超金额不相符 0.01" },
        { 999900, -1000000, "借和贷超金额不相符 -0.01" },
        { 123456780000, 0, "借和贷超金额不相符 12,345,678.00" },
        { 0, 0, "总账金额未输入" },
        { 0, -10000, "借和贷超金额不相符 -1.00" },
        { 10000, -10000, "" },
    };
    for (const Row &r : rows) {
        EXPECT_EQ(ledger::voucherBalanceError(Money::fromRaw(r.debit), Money::fromRaw(r.credit)),
            QString::fromUtf8(r.message))
            << r.debit << " " << r.credit;
    }
}

TEST(VoucherRules, UnpostingIsOfferedForPostedManualVouchersOfTheFiscalYear)
{
    struct Row
    {
        bool posted;
        const char *source;
        int year;
        bool offered;
    };
    // The fiscal year is 2024 in each row. A later year is still offered and an earlier one is
    // not; beyond that the voucher must be posted and its source must be 总账.
    const Row rows[] = {
        { true, "总账", 2024, true },
        { true, "总账", 2025, true },
        { true, "总账", 2023, false },
        { false, "总账", 2024, false },
        { true, "应付", 2024, false },
        { true, "销售", 2024, false },
    };
    for (const Row &r : rows) {
        EXPECT_EQ(ledger::canUnpost(r.posted, QString::fromUtf8(r.source), r.year, 2024), r.offered)
            << r.source << " " << r.year << " " << r.posted;
    }
}

} // namespace
