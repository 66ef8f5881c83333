/*
 * Prints the account totals as a landscape list and supplies the SQL filter and column layout for
 * lists over accounts and years. The caller's SQL lines go through setUpQuery, which adds the
 * WHERE clause and binds its values; the report then adds the calculated period fields and opens
 * the query. The detail band prints one line per row, and the summary band sums the same columns
 * beneath it.
 */
#include "ledger/GLBalancesReport.h"

#include "ledger/LedgerPeriods.h"
#include "report/ListFrame.h"
#include "report/Page.h"
#include "store/Query.h"

#include <vector>

namespace ledger {

// The condition goes on the end of the first line because the ORDER BY stands on a later one and
// must follow it. With year and type both set and alias "A" the line gains " WHERE A.GLYear =
// :GLYear AND G.AccountType = :AccountType"; with neither set the lines come back unchanged. An
// empty list is returned early, as there is no first line to extend.
QStringList filteredTotalsSql(
    const QStringList &sql, const TotalsFilter &filter, const QString &yearAlias)
{
    QStringList lines = sql;
    if (lines.isEmpty())
        return lines;
    QStringList clauses;
    if (filter.year) {
        lines[0].replace(QStringLiteral("LEFT OUTER JOIN"), QStringLiteral("INNER JOIN"));
        clauses << yearAlias + QStringLiteral(".GLYear = :GLYear");
    }
    if (filter.accountType)
        clauses << QStringLiteral("G.AccountType = :AccountType");
    if (!clauses.isEmpty())
        lines[0] += QStringLiteral(" WHERE ") + clauses.join(QStringLiteral(" AND "));
    return lines;
}

// The tests here mirror those in filteredTotalsSql: a value is bound exactly when its placeholder
// was written. Change both together.
void setUpQuery(store::Query &query, const QStringList &sql, const TotalsFilter &filter,
    const QString &yearAlias)
{
    query.setSql(filteredTotalsSql(sql, filter, yearAlias));
    if (filter.year)
        query.setParam(QStringLiteral("GLYear"), *filter.year);
    if (filter.accountType)
        query.setParam(QStringLiteral("AccountType"), *filter.accountType);
}

std::vector<report::ListColumn> accountYearColumns(const char *amountPrefix)
{
    static const char *const heads[] = { "1 月份", "2 月份", "3 月份", "4 月份", "5 月份", "6 月份",
        "7 月份", "8 月份", "9 月份", "10 月份", "11 月份", "12 月份" };
    static const char *const periods[] = { "Period1", "Period2", "Period3", "Period4", "Period5",
        "Period6", "Period7", "Period8", "Period9", "Period10", "Period11", "Period12" };
    static const char *const amounts[] = { "Amount1", "Amount2", "Amount3", "Amount4", "Amount5",
        "Amount6", "Amount7", "Amount8", "Amount9", "Amount10", "Amount11", "Amount12" };
    // Any prefix other than "Period" selects the Amount fields.
    const char *const *fields = qstrcmp(amountPrefix, "Period") == 0 ? periods : amounts;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    // Sixteen columns across the landscape page (1046 units).
    std::vector<report::ListColumn> list {
        { "科目编号", "GLAccount", 0, 50, left },
        { "名称", "AccountName", 52, 96, left },
        { "年度", "GLYear", 150, 30, left },
        { "起始余额", "OpeningBal", 182, 70, right, amountFormat },
    };
    // Each column is 64 wide with a gap of 2, hence the step of 66. The last one starts at 254 +
    // 11 * 66 = 980 and ends at 1044, just inside the page width.
    for (int n = 0; n < 12; ++n)
        list.push_back({ heads[n], fields[n], 254.0 + n * 66, 64, right, amountFormat });
    return list;
}

// SQL, calculated fields and hook are set before open(), so the first row read already has its
// figures. query_ owns the query and qryGLAccnt merely points to it; rows_ refers to it too and,
// being declared later, is destroyed first.
TrptGLBalances::TrptGLBalances(const store::DatabasePtr &db, const QString &mode,
    const QStringList &sql, const TotalsFilter &filter)
    : DataMode(mode)
    , query_(std::make_unique<store::Query>(db))
{
    qryGLAccnt = query_.get();
    qryGLAccnt->setObjectName(QStringLiteral("qryGLAccnt"));
    setUpQuery(*qryGLAccnt, sql, filter, QStringLiteral("A"));
    addPeriodFields(*qryGLAccnt);
    // The mode is fixed here and captured by value, so changing DataMode afterwards does not alter
    // the figures.
    const TotalsMode totalsMode = totalsModeOfWord(DataMode);
    qryGLAccnt->hooks.calcFields
        = [totalsMode](store::Dataset &ds) { fillPeriodFigures(ds, totalsMode); };
    qryGLAccnt->open();
    rows_ = std::make_unique<report::DatasetSource>(*qryGLAccnt);
    setSource(rows_.get());

    font = report::reportFont(8);
    const std::vector<report::ListColumn> cols = accountYearColumns("Period");
    report::addStandardListFrame(
        *this, QStringLiteral("汇总"), cols, report::PageNumbering::Page, QPageLayout::Landscape);
    report::Band &detail = report::addListDetail(*this, cols);
    report::Band &summary = addBand(report::BandType::Summary, 24);
    summary.addLine(QLineF(0, 2, report::landscapeListBodyWidth, 2));
    summary.addLabel(QStringLiteral("合计报告:"), report::listCell(cols[1], 4));
    // Index 3 is the opening balance, the first amount column; the loop makes 13 sums, each placed
    // under its own column.
    for (std::size_t i = 3; i < cols.size(); ++i) {
        report::ListColumn column = cols[i];
        summary
            .addAggregate(addSum(report::fieldExpr(QString::fromLatin1(column.field)), detail),
                report::listCell(column, 4), QString::fromLatin1(amountFormat))
            .alignment
            = column.alignment;
    }
}

// Defined here because the header merely declares store::Query, and unique_ptr needs the complete
// type to delete it.
TrptGLBalances::~TrptGLBalances() = default;

} // namespace ledger
