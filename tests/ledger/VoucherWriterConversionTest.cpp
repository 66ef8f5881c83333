// The voucher writer's foreign currency conversion and the Seq a draft gives its lines: which
// lines are converted, how each is rounded, where the difference line goes and what it is
// numbered, and the refusal of a difference the currency has no account for.
#include "LedgerFixture.h"

#include "ledger/VoucherWriter.h"
#include "store/Database.h"

using namespace ledgertest;
using ledger::VoucherLine;
using ledger::VoucherProblem;

namespace {

Money m(qint64 cents)
{
    return Money::fromRaw(cents * 100);
}

constexpr qint64 salesAccount = 40;
constexpr qint64 receivable = 11;
constexpr qint64 exchange = 77;

ledger::VoucherDraft draftOf(std::vector<VoucherLine> lines, double rate)
{
    ledger::VoucherDraft d;
    d.year = 2007;
    d.period = 5;
    d.source = QStringLiteral("销售");
    d.transType = QStringLiteral("单据");
    d.transDate = QDate(2007, 5, 9);
    d.description = QStringLiteral("销售单据 X-17");
    d.lines = std::move(lines);
    d.exchangeRate = rate;
    d.exchangeAccountId = exchange;
    return d;
}

struct ConversionCase
{
    const char *name;
    double rate;
    std::vector<VoucherLine> lines;
    std::optional<std::size_t> differenceAt;
    std::optional<int> differenceSeq;
    const char *written; // "Seq:account:amount in cents" in writing order
    qint64 jvAmountCents;
};

void PrintTo(const ConversionCase &c, std::ostream *os)
{
    *os << c.name;
}

class VoucherWriterConversion : public LedgerFixture,
                                public ::testing::WithParamInterface<ConversionCase>
{
};

TEST_P(VoucherWriterConversion, WritesConvertedLinesAndTheDifferenceInTheDraftsSlot)
{
    const ConversionCase &c = GetParam();
    ledger::VoucherDraft draft = draftOf(c.lines, c.rate);
    draft.differenceAt = c.differenceAt;
    draft.differenceSeq = c.differenceSeq;
    const ledger::WrittenVoucher w = writeVoucher(*db(), draft);
    EXPECT_EQ(rowsText("SELECT Seq || ':' || GLAccountID || ':' || (GLAmount / 100)"
                       " FROM JVDet WHERE JVID = ? ORDER BY Seq",
                  { w.jvId }),
        QString::fromUtf8(c.written));
    EXPECT_EQ(w.jvAmount, m(c.jvAmountCents));
    EXPECT_EQ(scalar("SELECT JVAmount FROM JV WHERE JVID = ?", { w.jvId }).toLongLong(),
        c.jvAmountCents * 100);
    EXPECT_EQ(scalar("SELECT sum(GLAmount) FROM JVDet WHERE JVID = ?", { w.jvId }).toLongLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(VoucherWriterRates, VoucherWriterConversion,
    ::testing::Values(ConversionCase { "RateZeroConvertsNothing", 0,
                          { { salesAccount, m(-4000), true }, { receivable, m(4000) } }, 1, {},
                          "1:40:-4000 2:11:4000", 4000 },
        ConversionCase { "RateOneConvertsNothing", 1,
            { { salesAccount, m(-4000), true }, { receivable, m(4000) } }, 1, {},
            "1:40:-4000 2:11:4000", 4000 },
        // The sales line tripled, the receivable as invoiced, the rest on the exchange account
        // right after the receivable line.
        ConversionCase { "RateThree", 3,
            { { salesAccount, m(-4000), true }, { receivable, m(4000) } }, 2, {},
            "1:40:-12000 2:11:4000 3:77:8000", 12000 },
        // Each line is rounded on its own: 0.02 twice, not 0.04 rounded once.
        ConversionCase { "EachLineRoundedOnItsOwn", 0.4,
            { { salesAccount, m(-5), true }, { salesAccount + 1, m(-5), true },
                { receivable, m(10) } },
            3, {}, "1:40:-2 2:41:-2 3:11:10 4:77:-6", 10 },
        // A converted debit moves the difference the other way.
        ConversionCase { "ConvertedDebit", 2,
            { { salesAccount, m(1000), true }, { receivable, m(-1000) } }, 1, {},
            "1:40:2000 2:77:-1000 3:11:-1000", 2000 },
        // Cost lines stay as they are whatever the rate.
        ConversionCase { "UnconvertedLinesKept", 2.5,
            { { salesAccount, m(-1000), true }, { 50, m(600) }, { 14, m(-600) },
                { receivable, m(1000) } },
            4, {}, "1:40:-2500 2:50:600 3:14:-600 4:11:1000 5:77:1500", 3100 },
        // A family that numbers its slots: gaps kept, the difference in its own slot.
        ConversionCase { "SlotsWithGaps", 3,
            { { receivable, m(4000), false, 1 }, { salesAccount, m(-4000), true, 4 },
                { 60, m(0), false, 9 } },
            1, 2, "1:11:4000 2:77:8000 4:40:-12000 9:60:0", 12000 },
        // Lines without their own Seq follow the one before.
        ConversionCase { "SeqFollowsTheLineBefore", 0,
            { { receivable, m(700), false, 3 }, { salesAccount, m(-300) },
                { salesAccount, m(-400), false, 10 }, { 60, m(0) } },
            {}, {}, "3:11:700 4:40:-300 10:40:-400 11:60:0", 700 }),
    [](const auto &info) { return std::string(info.param.name); });

using VoucherWriterCurrency = LedgerFixture;

TEST_F(VoucherWriterCurrency, ADifferenceWithoutExchangeAccountIsRefusedWritingNothing)
{
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (10, 1001)");
    ledger::VoucherDraft draft
        = draftOf({ { salesAccount, m(-4000), true }, { receivable, m(4000) } }, 3);
    draft.exchangeAccountId.reset();
    draft.differenceAt = 2;
    const std::vector<VoucherProblem> expected { { VoucherProblem::NoExchangeAccount, 3, {} } };
    EXPECT_EQ(ledger::voucherProblems(draft), expected);
    try {
        writeVoucher(*db(), draft);
        ADD_FAILURE() << "written";
    } catch (const ledger::VoucherRefused &e) {
        EXPECT_EQ(e.problems(), expected);
        EXPECT_EQ(
            e.text(), QStringLiteral("凭证没有写入: 销售单据 X-17\r货币的汇兑损益科目未输入"));
    }
    EXPECT_EQ(rowCount("JV"), 0);
    EXPECT_EQ(rowCount("JVDet"), 0);
    EXPECT_EQ(scalar("SELECT NextJVID || '/' || NextJVNumber FROM JVCtl"), "10/1001");

    // With no difference due the account is not needed.
    draft.exchangeRate = 1;
    EXPECT_TRUE(ledger::voucherProblems(draft).empty());
}

TEST_F(VoucherWriterCurrency, ADifferenceNeedsASlotFromTheDraft)
{
    ledger::VoucherDraft draft
        = draftOf({ { salesAccount, m(-4000), true }, { receivable, m(4000) } }, 3);
    EXPECT_THROW(ledger::voucherLines(draft), std::invalid_argument);
    draft.differenceAt = 3;
    EXPECT_THROW(ledger::voucherLines(draft), std::invalid_argument);
    EXPECT_EQ(rowCount("JV"), 0);
}

} // namespace
