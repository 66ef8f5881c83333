/*
 * Computes the figures of a financial statement from account totals held in memory.
 * StmtComputation loads the statement's ranges and links, while its StmtLedger loads the chart and
 * the yearly totals; after construction no figure needs another query. For each line, lineFigures
 * gathers the blocks of its ranges, or of the lines linked to a total, and stmtFigures turns the
 * blocks into figures and variances. The format text steers the whole path: whether the budget is
 * read, which columns appear and which variances are filled.
 */
#include "ledger/FinancialStmtFigures.h"

#include "store/Database.h"

#include <algorithm>

namespace ledger {

namespace {

    // These texts are the keys themselves: formats are compared as whole strings, so a text
    // differing by one character gets no columns, no budget and no variances.
    const QString kChgSimple = QStringLiteral("净变: 简单");
    const QString kChgMonth = QStringLiteral("净变: 比较月份");
    const QString kChgYear = QStringLiteral("净变: 比较年度");
    const QString kChgBudget = QStringLiteral("净变: 比较预算");
    const QString kBalSimple = QStringLiteral("余额: 简单");
    const QString kBalYear = QStringLiteral("余额: 比较年度");
    const QString kBalBudget = QStringLiteral("余额: 比较预算");

    // Both ends count. Starting at 0 takes in the opening balance and gives a balance; starting at
    // 1 leaves it out and gives the change over the periods.
    Money sum(const PeriodBlock &block, int from, int to)
    {
        Money total;
        for (int n = from; n <= to; ++n)
            total += block[static_cast<std::size_t>(n)];
        return total;
    }

    // `firstColumn` is where the opening balance stands in the result, with the twelve amounts
    // right behind it. Values are added, not assigned, so several rows for one account and year
    // accumulate.
    void addRow(PeriodBlock &block, store::Statement &st, int firstColumn)
    {
        for (int n = 0; n < 13; ++n)
            block[static_cast<std::size_t>(n)] += Money::fromRaw(st.columnInt64(firstColumn + n));
    }

    // The order must match the PeriodBlock indexes, since addRow reads these thirteen columns by
    // position.
    const QString kAmountColumns = QStringLiteral(
        "OpeningBal, Amount1, Amount2, Amount3, Amount4, Amount5, Amount6, Amount7, Amount8, "
        "Amount9, Amount10, Amount11, Amount12");

} // namespace

QString stmtFigureName(StmtFigure figure)
{
    // Indexed by the enum's value, so the names must stay in the order of StmtFigure.
    static const char *const names[stmtFigureCount]
        = { "ActChgThisMon", "ActChgLastMon", "ActChgThisMonLastYr", "ActChgYTD", "ActChgYTDLastYr",
              "ActBalThisMon", "ActBalThisMonLastYr", "BudChgThisMon", "BudChgYTD", "BudBalThisMon",
              "Variance1", "Variance2" };
    return QString::fromLatin1(names[static_cast<int>(figure)]);
}

const QStringList &stmtColumnFormats()
{
    static const QStringList formats { kChgSimple, kChgMonth, kChgYear, kChgBudget, kBalSimple,
        kBalYear, kBalBudget };
    return formats;
}

bool stmtFormatUsesBudget(const QString &format)
{
    return format == kChgBudget || format == kBalBudget;
}

// Each variance column listed here needs its counterpart in stmtFigures, which fills Variance1 and
// Variance2 for the same formats; a column added only here would show an empty figure.
std::vector<StmtColumn> stmtColumns(const QString &format)
{
    using F = StmtFigure;
    const QString variance = QStringLiteral("不一致");
    if (format == kChgSimple)
        return { { F::ActChgThisMon, QStringLiteral("本月份") },
            { F::ActChgYTD, QStringLiteral("年度截至该日期") } };
    if (format == kChgMonth)
        return { { F::ActChgThisMon, QStringLiteral("本月份") },
            { F::ActChgLastMon, QStringLiteral("上月份") }, { F::Variance1, variance },
            { F::ActChgYTD, QStringLiteral("年度截至该日期") } };
    if (format == kChgYear)
        return { { F::ActChgThisMon, QStringLiteral("本年度") },
            { F::ActChgThisMonLastYr, QStringLiteral("去年") }, { F::Variance1, variance },
            { F::ActChgYTD, QStringLiteral("本年度截至该日期") },
            { F::ActChgYTDLastYr, QStringLiteral("去年度截至该日期") },
            { F::Variance2, variance } };
    if (format == kChgBudget)
        return { { F::ActChgThisMon, QStringLiteral("实际") },
            { F::BudChgThisMon, QStringLiteral("预算") }, { F::Variance1, variance },
            { F::ActChgYTD, QStringLiteral("实际 年度截至该日期") },
            { F::BudChgYTD, QStringLiteral("预算 年度截至该日期") }, { F::Variance2, variance } };
    // The single column is the balance at the end of the report period.
    if (format == kBalSimple)
        return { { F::ActBalThisMon, QStringLiteral("本月份余额") } };
    if (format == kBalYear)
        return { { F::ActBalThisMon, QStringLiteral("本年度") },
            { F::ActBalThisMonLastYr, QStringLiteral("去年") }, { F::Variance1, variance } };
    if (format == kBalBudget)
        return { { F::ActBalThisMon, QStringLiteral("实际") },
            { F::BudBalThisMon, QStringLiteral("预算") }, { F::Variance1, variance } };
    return {};
}

StmtBlocks &StmtBlocks::operator+=(const StmtBlocks &other)
{
    for (std::size_t n = 0; n < 13; ++n) {
        actual[n] += other.actual[n];
        lastYear[n] += other.lastYear[n];
        budget[n] += other.budget[n];
    }
    return *this;
}

// With an opening balance of 100 and amounts of 10, 20 and 30, period 3 gives a monthly change of
// 30, a year-to-date change of 60 and a balance of 160. The ten plain figures are set for every
// format; only the variances depend on it.
StmtLineFigures stmtFigures(const StmtBlocks &b, const QString &format, int period)
{
    // The wizard gives 1 to 12; anything else is held to the year's ends rather than read past
    // the blocks.
    const int p = std::clamp(period, 1, 12);
    const auto at = [](const PeriodBlock &block, int n) { return block[std::size_t(n)]; };
    StmtLineFigures f;
    auto set = [&f](StmtFigure figure, Money value) {
        f.values[static_cast<std::size_t>(figure)] = value;
    };
    using F = StmtFigure;
    set(F::ActChgThisMon, at(b.actual, p));
    set(F::ActChgLastMon, p == 1 ? at(b.lastYear, 12) : at(b.actual, p - 1));
    set(F::ActChgThisMonLastYr, at(b.lastYear, p));
    set(F::ActChgYTD, sum(b.actual, 1, p));
    set(F::ActChgYTDLastYr, sum(b.lastYear, 1, p));
    set(F::ActBalThisMon, sum(b.actual, 0, p));
    set(F::ActBalThisMonLastYr, sum(b.lastYear, 0, p));
    set(F::BudChgThisMon, at(b.budget, p));
    set(F::BudChgYTD, sum(b.budget, 1, p));
    set(F::BudBalThisMon, sum(b.budget, 0, p));

    // Dereferences both figures without a check, so it may run only after the plain figures above
    // are set. With 30 this month and 20 last month the variance is 10.
    const auto diff = [&f](F a, F c) { return *f[a] - *f[c]; };
    if (format == kChgMonth) {
        set(F::Variance1, diff(F::ActChgThisMon, F::ActChgLastMon));
    } else if (format == kChgYear) {
        set(F::Variance1, diff(F::ActChgThisMon, F::ActChgThisMonLastYr));
        set(F::Variance2, diff(F::ActChgYTD, F::ActChgYTDLastYr));
    } else if (format == kChgBudget) {
        set(F::Variance1, diff(F::ActChgThisMon, F::BudChgThisMon));
        set(F::Variance2, diff(F::ActChgYTD, F::BudChgYTD));
    } else if (format == kBalYear) {
        set(F::Variance1, diff(F::ActBalThisMon, F::ActBalThisMonLastYr));
    } else if (format == kBalBudget) {
        set(F::Variance1, diff(F::ActBalThisMon, F::BudBalThisMon));
    }
    return f;
}

QString stmtHeadingType()
{
    return QStringLiteral("标题");
}

QString stmtDetailType()
{
    return QStringLiteral("明细");
}

QString stmtTotalType()
{
    return QStringLiteral("合计");
}

// Sorts the chart once for the binary search in addRange and keys the totals by account id, so the
// two are joined only when a range is evaluated.
StmtLedger::StmtLedger(store::Database &db, int year, bool withBudget)
{
    store::Statement chart
        = db.prepare(QStringLiteral("SELECT GLAccount, GLAccountID FROM GLAccnt"));
    while (chart.step()) {
        if (chart.columnIsNull(0))
            continue; // no number: no range can take it
        chart_.push_back({ chart.column(0).toString().toUtf8(), chart.columnInt64(1) });
    }
    // QByteArray compares bytes unsigned, as the engine's binary collation compares UTF-8.
    std::stable_sort(chart_.begin(), chart_.end(),
        [](const Account &a, const Account &b) { return a.number < b.number; });

    store::Statement actual = db.prepare(QStringLiteral("SELECT GLAccountID, GLYear, ")
        + kAmountColumns + QStringLiteral(" FROM GLActual WHERE GLYear BETWEEN ? AND ?"));
    actual.bind(1, year - 1);
    actual.bind(2, year);
    // The query admits only two years, so a row that is not of `year` belongs to the year before.
    // Looking up the id creates zeroed blocks at first sight, and both years of an account end up
    // in the same entry.
    while (actual.step()) {
        StmtBlocks &blocks = totals_[actual.columnInt64(0)];
        addRow(actual.columnInt64(1) == year ? blocks.actual : blocks.lastYear, actual, 2);
    }
    // The budget blocks then stay zero, so the budget figures come out as zero rather than empty.
    if (!withBudget)
        return;
    store::Statement budget = db.prepare(QStringLiteral("SELECT GLAccountID, ") + kAmountColumns
        + QStringLiteral(" FROM GLBudget WHERE GLYear = ?"));
    budget.bind(1, year);
    while (budget.step())
        addRow(totals_[budget.columnInt64(0)].budget, budget, 1);
}

void StmtLedger::addRange(const QString &from, const QString &to, StmtBlocks &blocks) const
{
    const QByteArray low = from.toUtf8();
    const QByteArray high = to.isEmpty() ? low : to.toUtf8();
    if (high < low)
        return;
    // Finds the first number not below `low`; this relies on chart_ being sorted by the same byte
    // comparison.
    auto it = std::lower_bound(chart_.begin(), chart_.end(), low,
        [](const Account &a, const QByteArray &key) { return a.number < key; });
    // The test lets a number equal to `high` through, which makes the upper end inclusive and lets
    // a single-number range match its account.
    for (; it != chart_.end() && !(high < it->number); ++it) {
        const auto found = totals_.find(it->id);
        // An account without any amounts in the years read has no entry and adds nothing.
        if (found != totals_.end())
            blocks += found->second;
    }
}

// The ledger is loaded in the initializer list, before the ranges and links are queried. Period
// and format are only stored here and take effect in lineFigures, while the year already decides
// which totals are read.
StmtComputation::StmtComputation(
    store::Database &db, qint64 stmtId, const QString &format, int period, int year)
    : format_(format)
    , period_(period)
    , year_(year)
    , ledger_(db, year, stmtFormatUsesBudget(format))
{
    store::Statement ranges = db.prepare(QStringLiteral(
        "SELECT Seq, AccountFrom, AccountTo FROM FStmtLAc WHERE StmtID = ? ORDER BY Seq, "
        "AccountFrom"));
    ranges.bind(1, stmtId);
    while (ranges.step()) {
        ranges_[ranges.columnInt64(0)].push_back(
            { ranges.column(1).toString(), ranges.column(2).toString() });
    }
    // Grouped by the total line, so that a total finds its contributing lines with one lookup.
    store::Statement links = db.prepare(QStringLiteral(
        "SELECT TotalLineSeq, Seq FROM FStmtLTo WHERE StmtID = ? ORDER BY TotalLineSeq, Seq"));
    links.bind(1, stmtId);
    while (links.step())
        links_[links.columnInt64(0)].push_back(links.columnInt64(1));
}

void StmtComputation::addRangeTotals(
    const QString &from, const QString &to, StmtBlocks &blocks) const
{
    ledger_.addRange(from, to, blocks);
}

// Overlapping ranges are not merged: with 4000 to 4500 and 4400 to 4999, account 4450 is added
// twice. A line without ranges gives zero blocks.
StmtBlocks StmtComputation::lineAmounts(qint64 seq) const
{
    StmtBlocks blocks;
    const auto found = ranges_.find(seq);
    if (found == ranges_.end())
        return blocks;
    for (const Range &range : found->second)
        addRangeTotals(range.from, range.to, blocks);
    return blocks;
}

StmtLineFigures StmtComputation::lineFigures(qint64 seq, const QString &type) const
{
    // Returns figures that are empty, unlike a line without ranges, whose plain figures are zero.
    if (type == stmtHeadingType())
        return {};
    StmtBlocks blocks;
    if (type == stmtDetailType()) {
        blocks = lineAmounts(seq);
    } else if (type == stmtTotalType()) {
        const auto found = links_.find(seq);
        if (found != links_.end()) {
            // Takes the linked line's own ranges and never follows its links, so links that form a
            // circle cannot cause endless recursion. Two linked lines of 100 and 50 give 150.
            for (qint64 linked : found->second)
                blocks += lineAmounts(linked);
        }
    }
    // Variances are formed after the blocks are added up, so a total's variance is the difference
    // of its summed figures.
    return stmtFigures(blocks, format_, period_);
}

std::vector<StmtLine> readStmtLines(store::Database &db, qint64 stmtId)
{
    // Seq settles the order of lines sharing a LineNo, which keeps the printed order stable
    // between runs.
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT Seq, LineNo, LineHeading, LineType FROM FStmtLin WHERE StmtID = ? ORDER BY "
        "LineNo, Seq"));
    st.bind(1, stmtId);
    std::vector<StmtLine> lines;
    while (st.step()) {
        lines.push_back({ st.columnInt64(0), st.columnInt64(1), st.column(2).toString(),
            st.column(3).toString() });
    }
    return lines;
}

} // namespace ledger
