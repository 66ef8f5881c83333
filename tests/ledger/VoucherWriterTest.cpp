// The voucher every document posting writes: numbering, line order, JVAmount, and the refusals
// checked before anything is written.
#include "LedgerFixture.h"

#include "ledger/JVPosting.h"
#include "ledger/VoucherWriter.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/Transaction.h"

using namespace ledgertest;
using ledger::VoucherProblem;

namespace {

// Drives the voucher writer against a test database and reads back the header, lines and counters
// it leaves in JV, JVDet and JVCtl. Drafts start from one balanced-or-not list of lines under
// fixed header values, so a test varies just what it is about. Tests that seed JVCtl with 10 and
// 1001 can tell from it whether a write used up an id and a number. Refusals are checked on the
// draft alone and again through the write, and failures part way are checked both with the
// writer's own transaction and with the caller's.
ledger::VoucherDraft saleDraft(std::vector<ledger::VoucherLine> lines)
{
    ledger::VoucherDraft d;
    d.year = 2006;
    d.period = 3;
    d.source = QStringLiteral("销售");
    d.transType = QStringLiteral("单据");
    d.transDate = QDate(2006, 3, 20);
    d.description = QStringLiteral("销售单据 INV0001");
    d.links.customerId = 7;
    d.links.arInvoiceId = 42;
    d.lines = std::move(lines);
    return d;
}

// Money's raw unit is a hundredth of a cent, so m(20000) is 200.00 and is stored as 2000000, the
// form the SQL results below show.
Money m(qint64 cents)
{
    return Money::fromRaw(cents * 100);
}

using VoucherWriter = LedgerFixture;

TEST_F(VoucherWriter, WritesTheHeaderNumberedInItsPeriodThenTheLinesInOrder)
{
    // 1001 is taken in 3/2006: the counter moves past it.
    VoucherSpec taken;
    taken.year = 2006;
    taken.period = 3;
    addVoucher(taken);
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (10, 1001)");

    // Exchange-rate example: sales line -200.00, party +100.00, difference +100.00 on the
    // chart's first account, whose key is 0.
    const ledger::WrittenVoucher w
        = writeVoucher(*db(), saleDraft({ { 5, m(-20000) }, { 1, m(10000) }, { 0, m(10000) } }));
    // The seeded 1001 is skipped because the period already holds it, and the counter then ends
    // one past the number used, at 1003.
    EXPECT_EQ(w.jvNumber, 1002);
    EXPECT_EQ(w.jvAmount, m(20000));
    EXPECT_EQ(w.lines, 3);
    EXPECT_EQ(rowsText("SELECT Seq || ':' || GLAccountID || ':' || GLAmount"
                       " FROM JVDet WHERE JVID = ? ORDER BY Seq",
                  { w.jvId }),
        "1:5:-2000000 2:1:1000000 3:0:1000000");
    // In SQL, joining with a NULL makes the whole text NULL, so the unset vendor link goes through
    // coalesce; the "-" at the end shows it was stored as NULL, not 0.
    EXPECT_EQ(scalar("SELECT GLYear || '/' || GLPeriod || ' ' || JVNumber || ' ' || Source || ' '"
                     " || TransType || ' ' || TransDate || ' ' || TransDescription || ' '"
                     " || CustomerID || ' ' || ARInvoiceID || ' ' || JVAmount || ' ' || Posted"
                     " || ' ' || AutoReverse || ' ' || coalesce(CAST(VendorID AS TEXT), '-')"
                     " FROM JV WHERE JVID = ?",
                  { w.jvId }),
        "2006/3 1002 销售 单据 2006-03-20 销售单据 INV0001 7 42 2000000 0 0 -");
    EXPECT_EQ(scalar("SELECT NextJVNumber FROM JVCtl"), 1003);
    // What the writer writes, the voucher posting posts.
    EXPECT_EQ(ledger::postVoucher(*db(), w.jvId), std::nullopt);
}

TEST_F(VoucherWriter, AmountIsTheSumOfThePositiveLinesWhateverTheirOrder)
{
    // A credit document: the party line is the negative one.
    const ledger::WrittenVoucher w
        = writeVoucher(*db(), saleDraft({ { 1, m(-5000) }, { 5, m(3000) }, { 6, m(2000) } }));
    // 30.00 + 20.00 from the second and third lines; taking the first line's amount would give
    // -50.00.
    EXPECT_EQ(w.jvAmount, m(5000));
    EXPECT_EQ(scalar("SELECT JVAmount FROM JV WHERE JVID = ?", { w.jvId }), 500000);
}

struct RefusalCase
{
    const char *name;
    int period;
    std::vector<ledger::VoucherLine> lines;
    // Compared in order. Each entry holds the kind, the line counted from 1 (0 when the whole
    // voucher is meant) and the amount out of balance, if any.
    std::vector<VoucherProblem> problems;
    const char *listed; // the lines of the refusal's text after the first
};

// GoogleTest finds this by argument type and shows the case name in its output instead of the
// struct's bytes.
void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class VoucherRefusals : public LedgerFixture, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(VoucherRefusals, NothingIsWrittenAndTheProblemsAreListed)
{
    const RefusalCase &c = GetParam();
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (10, 1001)");
    ledger::VoucherDraft draft = saleDraft(c.lines);
    draft.period = c.period;
    // Needs no database, so a caller can learn of the problems before trying to write.
    EXPECT_EQ(ledger::voucherProblems(draft), c.problems);
    try {
        writeVoucher(*db(), draft);
        // Records the failure without leaving the test, so the table and counter checks below
        // still run.
        ADD_FAILURE() << "written";
    } catch (const ledger::VoucherRefused &e) {
        EXPECT_EQ(e.problems(), c.problems);
        EXPECT_EQ(e.text(),
            QStringLiteral("凭证没有写入: 销售单据 INV0001\r") + QString::fromUtf8(c.listed));
    }
    EXPECT_EQ(rowCount("JV"), 0);
    EXPECT_EQ(rowCount("JVDet"), 0);
    // A refused draft uses up neither an id nor a number.
    EXPECT_EQ(scalar("SELECT NextJVID || '/' || NextJVNumber FROM JVCtl"), "10/1001");
}

// The imbalance is the plain sum of the lines: 100.00 - 99.99 leaves 0.01. In "Both" the line
// without an account still counts, 1.00 - 0.50 = 0.50, and its problem is listed ahead of the
// imbalance. An empty draft sums to zero, so it reports just the missing lines.
INSTANTIATE_TEST_SUITE_P(Drafts, VoucherRefusals,
    ::testing::Values(RefusalCase { "Unbalanced", 3, { { 1, m(10000) }, { 5, m(-9999) } },
                          { { VoucherProblem::Unbalanced, 0, m(1) } }, "借和贷超金额不相符 0.01" },
        RefusalCase { "NoAccount", 3, { { 1, m(10000) }, { std::nullopt, m(-10000) } },
            { { VoucherProblem::LineWithoutAccount, 2, {} } }, "第 2 行: 分录的科目未输入" },
        RefusalCase { "Both", 3, { { std::nullopt, m(100) }, { 5, m(-50) } },
            { { VoucherProblem::LineWithoutAccount, 1, {} },
                { VoucherProblem::Unbalanced, 0, m(50) } },
            "第 1 行: 分录的科目未输入\r借和贷超金额不相符 0.50" },
        RefusalCase { "PeriodThirteen", 13, { { 1, m(100) }, { 5, m(-100) } },
            { { VoucherProblem::PeriodOutOfRange, 0, {} } }, "月份不合法" },
        RefusalCase { "NoLines", 3, {}, { { VoucherProblem::NoLines, 0, {} } }, "凭证没有分录" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VoucherWriter, AFailedWriteLeavesNoHalfVoucher)
{
    // A line whose key is taken already fails after the header was written.
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (10, 1001)");
    db()->exec("INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (10, 2, 1, 0)");
    EXPECT_THROW(writeVoucher(*db(), saleDraft({ { 1, m(100) }, { 5, m(-100) } })), store::Error);
    EXPECT_EQ(rowCount("JV"), 0);
    EXPECT_EQ(rowCount("JVDet"), 1);
    EXPECT_EQ(scalar("SELECT NextJVID || '/' || NextJVNumber FROM JVCtl"), "10/1001");
}

// Inside the caller's transaction the voucher is written as writeVoucher writes it, the caller's
// rollback taking back a write that failed part way; outside a transaction nothing is written.
TEST_F(VoucherWriter, WithinTheCallersTransactionTheSameVoucherIsWritten)
{
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (10, 1001)");
    const ledger::VoucherDraft draft = saleDraft({ { 5, m(-20000) }, { 1, m(20000) } });
    try {
        ledger::writeVoucherWithin(*db(), draft);
        ADD_FAILURE() << "written outside a transaction";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::invalidUse);
    }
    EXPECT_EQ(rowCount("JV"), 0);

    const ledger::WrittenVoucher alone = writeVoucher(*db(), draft);
    ledger::WrittenVoucher within;
    {
        store::Transaction tx(*db());
        within = ledger::writeVoucherWithin(*db(), draft);
        // A refusal inside the transaction does not spoil it: the voucher written just before is
        // still committed, and no number is lost.
        EXPECT_THROW(
            ledger::writeVoucherWithin(*db(), saleDraft({ { 5, m(1) } })), ledger::VoucherRefused);
        tx.commit();
    }
    EXPECT_EQ(within.jvId, alone.jvId + 1);
    EXPECT_EQ(within.jvNumber, alone.jvNumber + 1);
    EXPECT_EQ(within.jvAmount, alone.jvAmount);
    EXPECT_EQ(within.lines, alone.lines);
    // The id and number are left out of the text because they must differ between the two
    // vouchers; ?1 binds the same id in both halves of the union.
    const auto written = [&](qint64 jvId) {
        return rowsText("SELECT GLYear || '/' || GLPeriod || ' ' || Source || ' ' || TransType"
                        " || ' ' || TransDate || ' ' || TransDescription || ' ' || CustomerID"
                        " || ' ' || ARInvoiceID || ' ' || JVAmount || ' ' || Posted FROM JV"
                        " WHERE JVID = ?1 UNION ALL SELECT Seq || ':' || GLAccountID || ':'"
                        " || GLAmount FROM JVDet WHERE JVID = ?1",
            { jvId });
    };
    EXPECT_EQ(written(within.jvId), written(alone.jvId));
    // Ids 10 and 11 and numbers 1001 and 1002 are taken, one pair for each successful write.
    EXPECT_EQ(scalar("SELECT NextJVID || '/' || NextJVNumber FROM JVCtl"), "12/1003");

    // A line whose key is taken fails after the header: the caller's rollback takes both back.
    db()->exec("INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (12, 2, 1, 0)");
    {
        // Never committed, so leaving the block rolls back the header, the first line and the
        // counter step.
        store::Transaction tx(*db());
        EXPECT_THROW(ledger::writeVoucherWithin(*db(), draft), store::Error);
    }
    EXPECT_EQ(rowCount("JV"), 2);
    EXPECT_EQ(scalar("SELECT NextJVID || '/' || NextJVNumber FROM JVCtl"), "12/1003");
}

} // namespace
