// The financial statement's figures and its printed page: a balance sheet and an income statement
// over a small chart with a posted ledger of two years, every figure worked out by hand.
#include "LedgerFixture.h"

#include "ledger/FinancialStmtFigures.h"
#include "ledger/FinancialStmtReport.h"
#include "ledger/JVPosting.h"
#include "report/Page.h"
#include "store/Database.h"
#include "store/Query.h"

#include <QDateTime>

using namespace ledgertest;
using ledger::StmtFigure;

namespace {

// Amounts go into the database in ten-thousandths of a whole unit: an opening balance stored as
// 130 * unit reads back as Money::fromInt(130). Without the factor it would read as 0.013.
constexpr qint64 unit = 10000;

// One row of GLAccnt. The number is kept as text because ranges compare it as text, and a parent
// of 0 is stored as NULL.
struct Account
{
    qint64 id;
    const char *number;
    int type;
    qint64 parent = 0;
};

// Account numbers chosen so that text order and number order disagree: 15 and 10000 sort
// inside 1000..1999, 41 and 40000 inside 4000..4999, 2 outside both.
const Account kChart[] = {
    { 1, "1001", 1 }, { 2, "1100", 1 }, { 3, "15", 1 }, { 4, "10000", 1 }, { 5, "2", 1 },
    { 6, "2100", 2 }, { 7, "3100", 5 }, { 8, "4000", 3 }, { 9, "41", 3 }, { 10, "40000", 3 },
    { 11, "5000", 4 }, { 12, "5100", 4, 11 }, // a child of 5000: nothing rolls up into its parent
};

// One statement line with its ranges and links. Links name lines by Seq while LineNo sets the
// print order, so the two may disagree. The type is 标题 (heading), 明细 (detail) or 合计 (total), and a
// range whose second text is empty names a single account.
struct LineDef
{
    qint64 seq;
    qint64 lineNo;
    const char *heading;
    const char *type;
    std::vector<std::pair<const char *, const char *>> ranges;
    std::vector<qint64> totals; // Seq of the total lines it adds into
};

// Each test starts from the same posted ledger, and one that needs a statement adds its own. A
// changed voucher or budget in SetUp moves expected figures in several tests at once, so they have
// to be worked out again by hand.
class FinancialStmtTest : public LedgerFixture
{
protected:
    void SetUp() override
    {
        for (const Account &a : kChart) {
            db()->exec(QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, "
                                      "AccountType, GLA_parent) VALUES (?, ?, ?, ?, ?)"),
                { a.id, QString::fromLatin1(a.number), QStringLiteral("科目 %1").arg(a.number),
                    a.type, a.parent ? QVariant(a.parent) : QVariant() });
        }
        // Last year: sales in period 3, other income in period 12.
        addSimpleVoucher(2023, 3, 100 * unit, 1, 8);
        // Account 41 lies in the text range 4000..4999, so this 30 counts as sales. It is the
        // previous month when the report is for period 1 of 2024, but stays out of last year's
        // figures up to period 3.
        addSimpleVoucher(2023, 12, 30 * unit, 1, 9);
        // This year.
        addSimpleVoucher(2024, 1, 200 * unit, 2, 8);
        // The fourth argument's account gains the amount and the fifth's loses it: 5000 goes up by
        // 50 and 1001 down by 50. That is why sales and liabilities are negative in the expected
        // rows.
        addSimpleVoucher(2024, 2, 50 * unit, 11, 1);
        addSimpleVoucher(2024, 3, 80 * unit, 1, 10);
        // Charged to the child account 5100, which the range 5000..5999 picks up through its own
        // number and not through its parent.
        addSimpleVoucher(2024, 3, 20 * unit, 12, 3);
        // The other side is account 2, which no line of the balance sheet covers.
        addSimpleVoucher(2024, 3, 10 * unit, 4, 5);
        addSimpleVoucher(2024, 3, 40 * unit, 1, 6);
        // A figure for period 3 that picks up this amount is off by 999, which is easy to spot.
        addSimpleVoucher(2024, 4, 999 * unit, 1, 8); // after the report period
        // Posting has to come before the opening balances: it creates the 2024 row of account 1
        // that the UPDATE below changes.
        const core::PostingResult posted = ledger::postUnpostedVouchers(*db());
        // Two vouchers of 2023 and seven of 2024. A failure here leaves SetUp at once, and the
        // test body is then not run.
        ASSERT_EQ(posted.posted, 9);
        ASSERT_TRUE(posted.refused.empty());
        // What a year end would have carried into 2024.
        db()->exec(QStringLiteral("UPDATE GLActual SET OpeningBal = ? WHERE GLAccountID = 1 AND "
                                  "GLYear = 2024"),
            { 130 * unit });
        // No voucher touches account 7, so posting leaves no row to update and this one is
        // inserted. With no period amounts, equity stays at -130 in period 3.
        db()->exec(QStringLiteral("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, "
                                  "OpeningBal) VALUES (7, 2024, 'A', ?)"),
            { -130 * unit });
        // Budgets: this year's, and a row of last year no figure may read.
        db()->exec(QStringLiteral("INSERT INTO GLBudget (GLAccountID, GLYear, ActualBudget, "
                                  "OpeningBal, Amount1, Amount2, Amount3, Amount4) VALUES "
                                  "(8, 2024, 'B', NULL, ?1, ?1, ?1, ?1), (11, 2024, 'B', NULL, "
                                  "NULL, NULL, ?2, NULL), (1, 2024, 'B', ?3, NULL, NULL, NULL, "
                                  "NULL), (8, 2023, 'B', ?4, ?4, ?4, ?4, ?4)"),
            { -150 * unit, 60 * unit, 100 * unit, -999 * unit });
    }

    // Stores one statement: its header, its lines, and each line's ranges and links. Earlier rows
    // are not cleared, so a test that stores the same id again must delete them first.
    void addStatement(
        qint64 id, const QString &title, const QString &format, const std::vector<LineDef> &lines)
    {
        db()->exec(
            QStringLiteral("INSERT INTO FStmt (StmtID, StmtTitle, ColumnFormat) VALUES (?, ?, ?)"),
            { id, title, format });
        for (const LineDef &l : lines) {
            db()->exec(QStringLiteral("INSERT INTO FStmtLin (StmtID, Seq, LineNo, LineHeading, "
                                      "LineType) VALUES (?, ?, ?, ?, ?)"),
                { id, l.seq, l.lineNo, QString::fromUtf8(l.heading), QString::fromUtf8(l.type) });
            // An empty second text is bound as NULL, which marks a single account: { "1001", "" }
            // becomes 1001 and NULL, not a range that ends in an empty string.
            for (const auto &[from, to] : l.ranges) {
                db()->exec(QStringLiteral("INSERT INTO FStmtLAc (StmtID, Seq, AccountFrom, "
                                          "AccountTo) VALUES (?, ?, ?, ?)"),
                    { id, l.seq, QString::fromLatin1(from),
                        *to ? QVariant(QString::fromLatin1(to)) : QVariant() });
            }
            for (qint64 total : l.totals) {
                db()->exec(QStringLiteral("INSERT INTO FStmtLTo (StmtID, Seq, TotalLineSeq) "
                                          "VALUES (?, ?, ?)"),
                    { id, l.seq, total });
            }
        }
    }

    // The income statement: sales and expenses with three totals; line numbers differ from
    // Seq (the totals were reordered), and "总计" has a link from another total, which adds
    // nothing since totals never add totals.
    void addIncomeStatement(const QString &format)
    {
        // Only the expense line reaches 总计, so it equals the expenses. If totals did add totals,
        // March would show 20 - 60 = -40 there instead of 20.
        addStatement(1, QStringLiteral("利润表"), format,
            {
                { 1, 1, "收入", "标题", {}, {} },
                { 2, 2, "销售收入", "明细", { { "4000", "4999" } }, { 5, 7 } },
                { 3, 3, "费用", "标题", {}, {} },
                { 4, 4, "营业费用", "明细", { { "5000", "5999" } }, { 5, 6, 8 } },
                { 5, 5, "净利润", "合计", {}, { 8 } },
                { 6, 7, "费用合计", "合计", {}, {} },
                { 7, 6, "收入合计", "合计", {}, {} },
                { 8, 8, "总计", "合计", {}, {} },
            });
    }

    // The balance sheet: a single account, two ranges of one line, and totals.
    void addBalanceSheet(const QString &format)
    {
        // As text, 1100..1999 takes in 1100 and 15 but not 10000, which sorts before 1100 and so
        // needs its own entry. The two sides are not meant to agree: assets of 390 stand against
        // -170, and the other 220 is the year's profit of 210 plus the 10 on account 2.
        addStatement(2, QStringLiteral("资产负债表"), format,
            {
                { 1, 1, "资产", "标题", {}, {} },
                { 2, 2, "现金", "明细", { { "1001", "" } }, { 4 } },
                { 3, 3, "应收及其他", "明细", { { "1100", "1999" }, { "10000", "" } }, { 4 } },
                { 4, 4, "资产合计", "合计", {}, {} },
                { 5, 5, "负债及权益", "标题", {}, {} },
                { 6, 6, "负债", "明细", { { "2100", "2999" } }, { 8 } },
                { 7, 7, "权益", "明细", { { "3000", "3999" } }, { 8 } },
                { 8, 8, "负债及权益合计", "合计", {}, {} },
            });
    }

    // Every line's figures as the report's query reads them, in print order: the line's
    // heading, then each wanted figure in whole units ("-" for an empty one).
    static std::vector<QString> figures(
        ledger::TrptFinancialStmt &rpt, std::initializer_list<StmtFigure> wanted)
    {
        std::vector<QString> rows;
        // The tests read this query straight after building the report, without calling prepare().
        store::Query &q = *rpt.qryFStmtLin;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells { q.fieldByName(QStringLiteral("LineHeading"))->asString() };
            for (StmtFigure w : wanted) {
                const store::Field *f = q.fieldByName(ledger::stmtFigureName(w));
                // Keeps an empty figure apart from a zero: a heading has no figures and gives "-",
                // while a detail line without movement gives 0.
                cells << (f->isNull() ? QStringLiteral("-") : f->asMoney().toString(0));
            }
            rows.push_back(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

    // Collects texts in page order, then item order. An item printed blank adds an empty string,
    // while one that is not printed adds nothing, so an empty list means the item is absent.
    static QStringList textsNamed(const report::PreparedReport &pages, const QString &name)
    {
        QStringList out;
        for (int p = 0; p < pages.pageCount(); ++p) {
            for (const report::TextItem &item : pages.page(p).texts) {
                if (item.name == name)
                    out << item.text;
            }
        }
        return out;
    }
};

// March sales are -80 against -100 a year before, so the variance is -80 - (-100) = 20. The year
// to date adds January's -200 to make -280, while last year's stops at period 3 and leaves out
// December's -30. 收入合计 comes before 费用合计 because its LineNo is 6 against 7.
TEST_F(FinancialStmtTest, IncomeStatementComparedWithLastYear)
{
    addIncomeStatement(QStringLiteral("净变: 比较年度"));
    ledger::TrptFinancialStmt rpt(
        db(), { 1, QStringLiteral("利润表"), QStringLiteral("净变: 比较年度") }, 3, 2024);
    using F = StmtFigure;
    // This month, last year's month, variance, year to date, last year to date, variance;
    // then the balance and the previous month, which this format does not print.
    EXPECT_EQ(figures(rpt,
                  { F::ActChgThisMon, F::ActChgThisMonLastYr, F::Variance1, F::ActChgYTD,
                      F::ActChgYTDLastYr, F::Variance2, F::ActBalThisMon, F::ActChgLastMon }),
        (std::vector<QString> {
            "收入|-|-|-|-|-|-|-|-",
            "销售收入|-80|-100|20|-280|-100|-180|-280|0",
            "费用|-|-|-|-|-|-|-|-",
            "营业费用|20|0|20|70|0|70|70|50",
            "净利润|-60|-100|40|-210|-100|-110|-210|50",
            "收入合计|-80|-100|20|-280|-100|-180|-280|0",
            "费用合计|20|0|20|70|0|70|70|50",
            "总计|20|0|20|70|0|70|70|50",
        }));
}

TEST_F(FinancialStmtTest, FirstPeriodComparesWithLastYearsTwelfth)
{
    addIncomeStatement(QStringLiteral("净变: 比较月份"));
    ledger::TrptFinancialStmt rpt(
        db(), { 1, QStringLiteral("利润表"), QStringLiteral("净变: 比较月份") }, 1, 2024);
    using F = StmtFigure;
    // The month before period 1 is period 12 of 2023, so sales compare -200 with -30 and differ by
    // -170. Variance2 is empty, not zero, since this format makes a single comparison. Expenses
    // are 0 because the first one falls in February.
    EXPECT_EQ(figures(rpt,
                  { F::ActChgThisMon, F::ActChgLastMon, F::Variance1, F::ActChgYTD, F::Variance2 }),
        (std::vector<QString> {
            "收入|-|-|-|-|-",
            "销售收入|-200|-30|-170|-200|-",
            "费用|-|-|-|-|-",
            "营业费用|0|0|0|0|-",
            "净利润|-200|-30|-170|-200|-",
            "收入合计|-200|-30|-170|-200|-",
            "费用合计|0|0|0|0|-",
            "总计|0|0|0|0|-",
        }));
}

TEST_F(FinancialStmtTest, IncomeStatementComparedWithTheBudget)
{
    addIncomeStatement(QStringLiteral("净变: 比较预算"));
    ledger::TrptFinancialStmt rpt(
        db(), { 1, QStringLiteral("利润表"), QStringLiteral("净变: 比较预算") }, 3, 2024);
    using F = StmtFigure;
    // The sales budget is -150 in each period, so March shows -150 and the year to date 3 * -150 =
    // -450. The variances are -80 + 150 = 70 and -280 + 450 = 170. The expense budget sits in
    // period 3 alone, so month and year to date are both 60. Reading the 2023 budget row would
    // bring in -999.
    EXPECT_EQ(figures(rpt,
                  { F::ActChgThisMon, F::BudChgThisMon, F::Variance1, F::ActChgYTD, F::BudChgYTD,
                      F::Variance2, F::BudBalThisMon }),
        (std::vector<QString> {
            "收入|-|-|-|-|-|-|-",
            "销售收入|-80|-150|70|-280|-450|170|-450",
            "费用|-|-|-|-|-|-|-",
            "营业费用|20|60|-40|70|60|10|60",
            "净利润|-60|-90|30|-210|-390|180|-390",
            "收入合计|-80|-150|70|-280|-450|170|-450",
            "费用合计|20|60|-40|70|60|10|60",
            "总计|20|60|-40|70|60|10|60",
        }));
}

// Cash is the opening 130 - 50 + 80 + 40 = 200. Last year's balance at period 3 and this year's
// budget opening are both 100, so the variance is 100 whichever of them the format compares with.
// Without a comparison it is empty, and formats that do not ask for the budget leave that figure
// at 0.
TEST_F(FinancialStmtTest, BalanceSheetFormatsAndTheBudgetOnlyWhereAsked)
{
    using F = StmtFigure;
    struct Case
    {
        const char *format;
        std::vector<QString> rows; // balance, last year's balance, budget balance, variance
    };
    const Case cases[] = {
        { "余额: 比较预算",
            { "资产|-|-|-|-", "现金|200|100|100|100", "应收及其他|190|0|0|190",
                "资产合计|390|100|100|290", "负债及权益|-|-|-|-", "负债|-40|0|0|-40",
                "权益|-130|0|0|-130", "负债及权益合计|-170|0|0|-170" } },
        { "余额: 比较年度",
            { "资产|-|-|-|-", "现金|200|100|0|100", "应收及其他|190|0|0|190",
                "资产合计|390|100|0|290", "负债及权益|-|-|-|-", "负债|-40|0|0|-40",
                "权益|-130|0|0|-130", "负债及权益合计|-170|0|0|-170" } },
        { "余额: 简单",
            { "资产|-|-|-|-", "现金|200|100|0|-", "应收及其他|190|0|0|-", "资产合计|390|100|0|-",
                "负债及权益|-|-|-|-", "负债|-40|0|0|-", "权益|-130|0|0|-",
                "负债及权益合计|-170|0|0|-" } },
    };
    for (const Case &c : cases) {
        // Each case stores statement 2 again in another format, so the rows of the case before
        // have to go first.
        db()->exec(QStringLiteral("DELETE FROM FStmt"));
        db()->exec(QStringLiteral("DELETE FROM FStmtLin"));
        db()->exec(QStringLiteral("DELETE FROM FStmtLAc"));
        db()->exec(QStringLiteral("DELETE FROM FStmtLTo"));
        addBalanceSheet(QString::fromUtf8(c.format));
        ledger::TrptFinancialStmt rpt(
            db(), { 2, QStringLiteral("资产负债表"), QString::fromUtf8(c.format) }, 3, 2024);
        EXPECT_EQ(figures(rpt,
                      { F::ActBalThisMon, F::ActBalThisMonLastYr, F::BudBalThisMon, F::Variance1 }),
            c.rows)
            << c.format;
    }
}

TEST_F(FinancialStmtTest, PeriodTwelveBalanceIsTheOpeningAndEveryAmount)
{
    addBalanceSheet(QStringLiteral("余额: 比较年度"));
    ledger::TrptFinancialStmt rpt(
        db(), { 2, QStringLiteral("资产负债表"), QStringLiteral("余额: 比较年度") }, 12, 2024);
    // Period 12 takes in April's 999, which the period 3 reports leave out: 130 - 50 + 120 + 999 =
    // 1199. Last year's balance is 100 + 30 = 130, the same amount SetUp carries into 2024.
    const ledger::StmtLineFigures cash = rpt.computation().lineFigures(2, QStringLiteral("明细"));
    EXPECT_EQ(cash[StmtFigure::ActBalThisMon], Money::fromInt(130 - 50 + 120 + 999));
    EXPECT_EQ(cash[StmtFigure::ActBalThisMonLastYr], Money::fromInt(130));
}

// Ranges compare as text: the account-number index's order, not the numbers'.
TEST_F(FinancialStmtTest, RangesTakeAccountNumbersAsText)
{
    ledger::StmtLedger ledger(*db(), 2024, false);
    struct Case
    {
        const char *from;
        const char *to;
        qint64 ytd; // actual change to period 12, whole units
    };
    const Case cases[] = {
        { "4000", "4999", -200 - 80 - 999 }, // 4000, 41 and 40000
        { "40000", "", -80 }, // a single account
        { "41", "41", 0 }, // no movement this year
        { "1000", "1999", -50 + 120 + 999 + 200 - 20 + 10 }, // 1001, 1100, 15, 10000; not 2
        { "4999", "4000", 0 }, // first after last: nothing
        { "9", "99", 0 }, // matches no account
        { "5000", "", 50 }, // the parent alone: its child 5100 is not rolled up
    };
    for (const Case &c : cases) {
        // Fresh blocks in each round keep one case's amounts out of the next.
        ledger::StmtBlocks blocks;
        ledger.addRange(QString::fromLatin1(c.from), QString::fromLatin1(c.to), blocks);
        Money ytd;
        // Indexes 1 to 12 are the periods' changes. The opening 130 of account 1001 is not among
        // them, which is why the 1000..1999 case does not count it.
        for (int p = 1; p <= 12; ++p)
            ytd += blocks.actual[std::size_t(p)];
        EXPECT_EQ(ytd, Money::fromInt(c.ytd)) << c.from << ".." << c.to;
    }
}

TEST_F(FinancialStmtTest, AccountInTwoRangesOfALineCountsTwice)
{
    addStatement(3, QStringLiteral("重复"), QStringLiteral("净变: 简单"),
        // 1000A sorts after 10000 and before 1001: the second range holds 1001 alone.
        { { 1, 1, "现金两次", "明细", { { "1001", "" }, { "1000A", "1001" } }, {} } });
    // The computation is used here without a report. Up to period 3 account 1001 moved by -50 + 80
    // + 40 = 70, and being matched by both ranges it gives 140. A range may begin at a number no
    // account has, as 1000A does.
    ledger::StmtComputation c(*db(), 3, QStringLiteral("净变: 简单"), 3, 2024);
    EXPECT_EQ(c.lineFigures(1, QStringLiteral("明细"))[StmtFigure::ActChgYTD],
        Money::fromInt(2 * (-50 + 120)));
    // A line type outside the three words computes zeros; a heading nothing.
    EXPECT_EQ(c.lineFigures(1, QStringLiteral("其他"))[StmtFigure::ActChgYTD], Money());
    EXPECT_FALSE(c.lineFigures(1, QStringLiteral("标题"))[StmtFigure::ActChgYTD]);
}

TEST_F(FinancialStmtTest, ColumnsByFormat)
{
    struct Case
    {
        const char *format;
        QStringList captions;
    };
    // Captions are compared by position, since 不一致 can stand twice in one format. A format that is
    // not known yields no columns rather than an error.
    const Case cases[] = {
        { "净变: 简单", { "本月份", "年度截至该日期" } },
        { "净变: 比较月份", { "本月份", "上月份", "不一致", "年度截至该日期" } },
        { "净变: 比较年度",
            { "本年度", "去年", "不一致", "本年度截至该日期", "去年度截至该日期", "不一致" } },
        { "净变: 比较预算",
            { "实际", "预算", "不一致", "实际 年度截至该日期", "预算 年度截至该日期", "不一致" } },
        { "余额: 简单", { "本月份余额" } },
        { "余额: 比较年度", { "本年度", "去年", "不一致" } },
        { "余额: 比较预算", { "实际", "预算", "不一致" } },
        { "something else", {} },
    };
    for (const Case &c : cases) {
        QStringList captions;
        for (const ledger::StmtColumn &column : ledger::stmtColumns(QString::fromUtf8(c.format)))
            captions << column.caption;
        EXPECT_EQ(captions, c.captions) << c.format;
    }
    // The table above names seven known formats. A new one needs a case there as well as a new
    // count here.
    EXPECT_EQ(ledger::stmtColumnFormats().size(), 7);
}

TEST_F(FinancialStmtTest, PreparedPageShowsTheColumnsAndTheLineStyles)
{
    db()->exec(QStringLiteral("INSERT INTO Company (CompanyName) VALUES ('演示帐套')"));
    addIncomeStatement(QStringLiteral("净变: 简单"));
    ledger::TrptFinancialStmt rpt(
        db(), { 1, QStringLiteral("利润表"), QStringLiteral("净变: 简单") }, 3, 2024);
    // A fixed print time makes the printed date text below predictable.
    rpt.setPrintTime(QDateTime(QDate(2024, 4, 2), QTime(8, 15)));
    const report::PreparedReport &pages = rpt.prepare();
    // The checks below take page 0 alone and measure distances between neighbouring lines, which
    // makes sense just while all lines share a page.
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);

    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("利润表"));
    EXPECT_TRUE(page.itemNamed(QStringLiteral("lblTitle"))->font.bold());
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblCompanyName"))->text, QStringLiteral("演示帐套"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblPeriod"))->text, QStringLiteral("月份: 03/2024"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblColumn1"))->text, QStringLiteral("本月份"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblColumn2"))->text, QStringLiteral("年度截至该日期"));
    EXPECT_TRUE(page.itemNamed(QStringLiteral("lblColumn1"))->font.underline());
    // This format has two columns, so the captions and figures of the columns after them are not
    // on the page at all. Columns 3 and 6 stand for the first and last of those.
    for (const char *hidden : { "lblColumn3", "lblColumn6", "txtColumn3", "txtColumn6" })
        EXPECT_EQ(page.itemNamed(QString::fromLatin1(hidden)), nullptr) << hidden;

    // Lines print by LineNo, so Seq 7 comes before Seq 6.
    EXPECT_EQ(textsNamed(pages, QStringLiteral("txtLineHeading")),
        (QStringList {
            "收入", "销售收入", "费用", "营业费用", "净利润", "收入合计", "费用合计", "总计" }));
    // Headings print empty figures; negatives in parentheses.
    EXPECT_EQ(textsNamed(pages, QStringLiteral("txtColumn1")),
        (QStringList { "", "(80.00)", "", "20.00", "(60.00)", "(80.00)", "20.00", "20.00" }));
    EXPECT_EQ(textsNamed(pages, QStringLiteral("txtColumn2")),
        (QStringList { "", "(280.00)", "", "70.00", "(210.00)", "(280.00)", "70.00", "70.00" }));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblPrintDate"))->text,
        QStringLiteral("打印日期 2024-04-02 08:15:00"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblPage"))->text, QStringLiteral("页 1"));

    // Styles: heading bold at 12, detail at 36, total at 24 and 4 lower; bands 18, 16, 20.
    std::vector<const report::TextItem *> headings;
    // Taken by reference, because the pointers kept here must point into page.texts and not at a
    // copy.
    for (const report::TextItem &t : page.texts) {
        if (t.name == QStringLiteral("txtLineHeading"))
            headings.push_back(&t);
    }
    ASSERT_EQ(headings.size(), 8u);
    const qreal left = rpt.margins.left();
    struct Style
    {
        bool bold;
        qreal indent;
        qreal advance; // to the next line's heading
    };
    // Seven entries for eight lines, since the last has no next heading to measure to. The fourth
    // advance is the detail band's 16 plus the 4 by which a total's text sits lower. Between two
    // totals both are lowered alike, so the plain band height of 20 remains.
    const Style expected[] = { { true, 12, 18 }, { false, 36, 16 }, { true, 12, 18 },
        { false, 36, 16 + 4 }, { false, 24, 20 }, { false, 24, 20 }, { false, 24, 20 } };
    // Reads headings[i + 1], so expected must stay one entry shorter than the headings counted
    // above.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(headings[i]->font.bold(), expected[i].bold) << i;
        EXPECT_NEAR(headings[i]->rect.left() - left, expected[i].indent, 1e-6) << i;
        EXPECT_NEAR(
            headings[i + 1]->rect.top() - headings[i]->rect.top(), expected[i].advance, 1e-6)
            << i;
    }
    // Total lines draw a 50-unit rule over the right of each captioned column: 4 totals x 2.
    int rules = 0;
    // Picks the rules out by length and direction, so other lines on the page do not count.
    for (const report::LineItem &l : page.lines) {
        if (qFuzzyCompare(l.line.dx(), 50.0) && l.line.dy() == 0)
            ++rules;
    }
    EXPECT_EQ(rules, 8);
}

// The second line is a detail with a valid account, so it is the unknown format, not a lack of
// data, that leaves its figures out.
TEST_F(FinancialStmtTest, HeadingsOnlyOrAnUnknownFormatPrintNoFigures)
{
    addStatement(4, QStringLiteral("标题表"), QStringLiteral("未知"),
        { { 1, 1, "第一", "标题", {}, {} }, { 2, 2, "第二", "明细", { { "1001", "" } }, {} } });
    ledger::TrptFinancialStmt rpt(
        db(), { 4, QStringLiteral("标题表"), QStringLiteral("未知") }, 3, 2024);
    const report::PreparedReport &pages = rpt.prepare();
    EXPECT_EQ(
        textsNamed(pages, QStringLiteral("txtLineHeading")), (QStringList { "第一", "第二" }));
    // Goes through all six column positions. An empty list means that neither the caption nor a
    // blank figure was printed.
    for (int n = 1; n <= 6; ++n) {
        EXPECT_TRUE(textsNamed(pages, QStringLiteral("txtColumn%1").arg(n)).isEmpty());
        EXPECT_TRUE(textsNamed(pages, QStringLiteral("lblColumn%1").arg(n)).isEmpty());
    }
}

} // namespace
