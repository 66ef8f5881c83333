// The year end on a small ledger: next year's opening balances from this year's closing balances,
// income and expense closed into retained earnings, rows overwritten not added to, a second run
// identical, the refusals in their order leaving everything as it was, and one transaction.
#include "ledger/YearEnd.h"
#include "GLAccountFixture.h"
#include "generate/JVGenerator.h"
#include "ledger/JVPosting.h"
#include "ledger/LedgerError.h"
#include "store/Error.h"

#include <limits>
#include <map>
#include <tuple>

namespace {

constexpr int fy = 2024;

class YearEndTest : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        GLAccountFixture::SetUp();
        addAccounts({ { 1, "1001", "现金", 1 }, { 2, "2121", "应付账款", 2 },
            { 3, "5101", "销售收入", 3 }, { 4, "5501", "管理费用", 4 },
            { 5, "3131", "未分配利润", 5 }, { 6, "1002", "银行存款", 1 } });
        // Closing balances: cash 1,200.00, payables -700.00, income -500.00, expenses 300.00,
        // retained earnings -300.00, bank 0: they sum to 0 as a balanced ledger does.
        addActual(1, fy, 10000000, { { 1, 2500000 }, { 12, -500000 } });
        addActual(2, fy, -5000000, { { 3, -2000000 } });
        addActual(3, fy, 0, { { 2, -5000000 } });
        addActual(4, fy, 0, { { 5, 3000000 } });
        addActual(5, fy, -3000000, {});
        addActual(6, fy, 1000000, { { 7, -1000000 } });
    }

    void addActual(qint64 account, int year, qint64 opening, std::map<int, qint64> amounts)
    {
        QStringList columns { "GLAccountID", "GLYear", "ActualBudget", "OpeningBal" };
        QVariantList values { account, year, QStringLiteral("A"), opening };
        for (const auto &[period, amount] : amounts) {
            columns << QStringLiteral("Amount%1").arg(period);
            values << amount;
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db()->exec(QStringLiteral("INSERT INTO GLActual (%1) VALUES (%2)")
                       .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
    }

    // Next year's opening balances by account (null when the row has none).
    std::map<qint64, QVariant> openings(int year = fy + 1) const
    {
        std::map<qint64, QVariant> out;
        store::Statement st = db()->prepare(
            QStringLiteral("SELECT GLAccountID, OpeningBal FROM GLActual WHERE GLYear = ?"));
        st.bind(1, year);
        while (st.step())
            out[st.columnInt64(0)] = st.column(1);
        return out;
    }

    QStringList actualRows() const
    {
        QStringList rows;
        store::Statement st = db()->prepare(QStringLiteral(
            "SELECT GLAccountID, GLYear, ActualBudget, OpeningBal, Amount1, Amount12 FROM GLActual"
            " ORDER BY GLAccountID, GLYear"));
        while (st.step()) {
            QStringList row;
            for (int c = 0; c < 6; ++c)
                row << (st.column(c).isNull() ? QStringLiteral("NULL") : st.column(c).toString());
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }

    // A document of `table` in `year`, unposted.
    void addUnposted(const char *table, int year)
    {
        addReference(QLatin1String(table), QStringLiteral("GLYear"), year);
        db()->exec(QStringLiteral("UPDATE %1 SET Posted = 0").arg(QLatin1String(table)));
    }
};

TEST_F(YearEndTest, OpeningBalancesAreTheClosingOnesWithIncomeAndExpenseInRetainedEarnings)
{
    // An income row of next year left by an earlier run, and an asset row already posted into.
    addActual(3, fy + 1, -4440000, { { 1, 10000 } });
    addActual(1, fy + 1, 99990000, { { 1, 50000 } });
    const ledger::YearEndSummary summary = ledger::runYearEnd(*db(), fy);
    EXPECT_EQ(summary.rows, 6);
    EXPECT_EQ(summary.retainedEarningsAccount, 5);
    EXPECT_EQ(summary.retainedEarnings, Money::fromRaw(-5000000));

    const std::map<qint64, QVariant> next = openings();
    const std::map<qint64, QVariant> expected {
        { 1, qint64(12000000) }, // overwritten, not added to; its period amounts stay
        { 2, qint64(-7000000) },
        { 3, qint64(0) }, // closed, its existing row set to 0
        { 5, qint64(-3000000 - 5000000 + 3000000) },
    };
    EXPECT_EQ(next, expected); // no row for the expense account or the bank at 0
    qint64 sum = 0;
    for (const auto &[account, opening] : next)
        sum += opening.toLongLong();
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Amount1 FROM GLActual WHERE GLAccountID = 1 AND"
                                    " GLYear = ?"),
                  { fy + 1 }),
        50000);
}

TEST_F(YearEndTest, ASecondRunGivesTheSameRowsAndALaterRunFollowsNewPostings)
{
    ledger::runYearEnd(*db(), fy);
    const QStringList first = actualRows();
    ledger::runYearEnd(*db(), fy);
    EXPECT_EQ(actualRows(), first);

    // A further posting into the fiscal year: income 100.00 against cash.
    db()->exec(QStringLiteral("UPDATE GLActual SET Amount12 = -500000 + 1000000 WHERE GLAccountID "
                              "= 1 AND GLYear = ?"),
        { fy });
    db()->exec(QStringLiteral(
                   "UPDATE GLActual SET Amount12 = -1000000 WHERE GLAccountID = 3 AND GLYear = ?"),
        { fy });
    ledger::runYearEnd(*db(), fy);
    EXPECT_EQ(openings()[1], qint64(13000000));
    EXPECT_EQ(openings()[5], qint64(-6000000));
}

TEST_F(YearEndTest, APostedLedgerCarriesWhatItsHistorySums)
{
    // Vouchers of the year posted through the ledger's own posting, then carried; the openings
    // are checked against the history rows summed here, apart from the totals.
    db()->exec(QStringLiteral("DELETE FROM GLActual"));
    ledger::VoucherGeneration options;
    options.year = fy;
    options.accounts = 6;
    ledger::generateVouchers(*db(), 300, options);
    const core::PostingResult posted = ledger::postUnpostedVouchers(*db());
    ASSERT_FALSE(posted.error);
    ASSERT_EQ(posted.posted, 300);
    ledger::runYearEnd(*db(), fy);

    std::map<qint64, qint64> expected;
    store::Statement st = db()->prepare(
        QStringLiteral("SELECT G.AccountType, H.GLAccountID, H.Amount FROM GLHist H JOIN GLAccnt G"
                       " ON G.GLAccountID = H.GLAccountID WHERE H.GLYear = ?"));
    st.bind(1, fy);
    while (st.step()) {
        const int type = int(st.columnInt64(0));
        const qint64 account = type == 3 || type == 4 || type == 5 ? 5 : st.columnInt64(1);
        expected[account] += st.columnInt64(2);
    }
    std::map<qint64, qint64> carried;
    qint64 sum = 0;
    for (const auto &[account, opening] : openings()) {
        sum += opening.toLongLong();
        if (opening.toLongLong() != 0)
            carried[account] = opening.toLongLong();
    }
    std::erase_if(expected, [](const auto &entry) { return entry.second == 0; });
    EXPECT_EQ(carried, expected);
    EXPECT_EQ(sum, 0);
}

TEST_F(YearEndTest, AYearWithoutTotalsWritesNothing)
{
    const ledger::YearEndSummary summary = ledger::runYearEnd(*db(), 2030);
    EXPECT_EQ(summary.rows, 0);
    EXPECT_TRUE(openings(2031).empty());
}

struct RefusalCase
{
    const char *name;
    std::vector<std::pair<const char *, int>> unposted; // table, year
    int retainedEarningsAccounts; // 1: as set up
    const char *message; // empty: runs
};

class YearEndRefusals : public YearEndTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(YearEndRefusals, StopBeforeWritingAnything)
{
    const RefusalCase &c = GetParam();
    for (const auto &[table, year] : c.unposted)
        addUnposted(table, year);
    if (c.retainedEarningsAccounts == 0)
        db()->exec(QStringLiteral("UPDATE GLAccnt SET AccountType = 1 WHERE GLAccountID = 5"));
    if (c.retainedEarningsAccounts == 2)
        addAccount({ 7, "3132", "未分配利润二", 5 });
    const QStringList before = actualRows();
    EXPECT_EQ(ledger::yearEndRefusal(*db(), fy), QString::fromUtf8(c.message));
    if (*c.message) {
        try {
            ledger::runYearEnd(*db(), fy);
            ADD_FAILURE() << "ran";
        } catch (const ledger::Error &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(actualRows(), before);
    } else {
        ledger::runYearEnd(*db(), fy);
        EXPECT_NE(actualRows(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Checks, YearEndRefusals,
    ::testing::Values(RefusalCase { "None", {}, 1, "" },
        RefusalCase { "VoucherOfTheYear", { { "JV", fy } }, 1,
            "不能执行年度结帐...\r存在未过帐的分类帐凭证对于要结束的会计年度" },
        RefusalCase { "VoucherOfNextYear", { { "JV", fy + 1 } }, 1, "" },
        RefusalCase { "VoucherBeforeInvoices", { { "ARInv", fy }, { "JV", fy }, { "APInv", fy } },
            1, "不能执行年度结帐...\r存在未过帐的分类帐凭证对于要结束的会计年度" },
        RefusalCase { "PayableInvoice", { { "APInv", fy } }, 1,
            "不能执行年度结帐...\r存在未过帐的应付单据对于要结束的会计年度" },
        RefusalCase { "Cheque", { { "APCheq", fy } }, 1,
            "不能执行年度结帐...\r存在未过帐付款单的对于要结束的会计年度" },
        RefusalCase { "SalesInvoice", { { "ARInv", fy } }, 1,
            "不能执行年度结帐...\r存在未过帐的销售单据对于要结束的会计年度" },
        RefusalCase { "Receipt", { { "ARPmt", fy } }, 1,
            "不能执行年度结帐...\r存在未过帐的收款单对于要结束的会计年度" },
        RefusalCase { "CashSaleDoesNotStop", { { "ARInvPAY", fy } }, 1, "" },
        RefusalCase { "NoRetainedEarnings", {}, 0,
            "不能执行年度结帐...\r未发现未分配利润科目."
            "\r\r请设置一个\"未分配利润\"类型的总账科目" },
        RefusalCase { "TwoRetainedEarnings", {}, 2,
            "不能执行年度结帐...\r发现多个未分配利润科目.\r\r这里必须只有一个\"未分配利润\"类型的"
            "总账科目" }),
    [](const auto &info) { return std::string(info.param.name); });

// Balances beyond an amount once stopped the year end with the English "Amount out of range"
// (and aborted make_company --year-end): the refusal is the ledger's own, in Chinese, and whatever
// was carried before the overflow is rolled back.
struct OverflowCase
{
    const char *name;
    std::vector<std::tuple<qint64, int, qint64, qint64>> rows; // account, type, opening, Amount1
};

class YearEndOverflow : public YearEndTest, public ::testing::WithParamInterface<OverflowCase>
{
};

TEST_P(YearEndOverflow, IsRefusedInChineseWithNothingWritten)
{
    int number = 1901;
    for (const auto &[account, type, opening, amount] : GetParam().rows) {
        addAccount({ account, QString::number(number++), QStringLiteral("大额"), type });
        addActual(account, fy, opening, { { 1, amount } });
    }
    addActual(1, fy + 1, 77770000, {});
    const QStringList before = actualRows();
    try {
        ledger::runYearEnd(*db(), fy);
        ADD_FAILURE() << "ran";
    } catch (const ledger::Error &e) {
        EXPECT_EQ(e.text(), QStringLiteral("金额超出范围, 无法年度结帐"));
    }
    EXPECT_EQ(actualRows(), before);
}

constexpr qint64 largest = std::numeric_limits<qint64>::max();
constexpr qint64 smallest = std::numeric_limits<qint64>::min();

INSTANTIATE_TEST_SUITE_P(YearEndBalances, YearEndOverflow,
    ::testing::Values(
        // Met while reading, before anything is written.
        OverflowCase { "ClosingBalanceOfAnAsset", { { 7, 1, largest, 1 } } },
        // Met after the accounts before it were carried.
        OverflowCase { "IncomeAndExpenseTogether",
            { { 7, 3, largest / 2 + 2000000, 0 }, { 8, 4, largest / 2 + 2000000, 0 } } },
        // The year's result (-200.00 as set up, plus this expense) fits; added to the retained
        // earnings (-300.00) it does not.
        OverflowCase { "RetainedEarningsPlusTheYear", { { 7, 4, smallest + 2000001, 0 } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(YearEndTest, AFailedWriteLeavesTheNextYearAsItWas)
{
    SKIP_ON_SERVER("a SQLite trigger fails the write");
    addActual(1, fy + 1, 77770000, {});
    const QStringList before = actualRows();
    // The retained-earnings row, written last, cannot be inserted.
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON GLActual WHEN"
                              " NEW.GLAccountID = 5 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_THROW(ledger::runYearEnd(*db(), fy), store::Error);
    EXPECT_EQ(actualRows(), before);
}

} // namespace
