#include "ledger/GLBalancesReport.h"

#include "ledger/LedgerPeriods.h"
#include "report/ListFrame.h"
#include "report/Page.h"
#include "store/Query.h"

#include <vector>
namespace ledger {

QStringList filteredTotalsSql(const QStringList &sql, const TotalsFilter &filter)
{
    QStringList lines = sql;
    if (lines.isEmpty())
        return lines;
    QStringList clauses;
    if (filter.year) {
        lines[0].replace(QStringLiteral("LEFT OUTER JOIN"), QStringLiteral("INNER JOIN"));
        clauses << QStringLiteral("A.GLYear = :GLYear");
    }
    if (filter.accountType)
        clauses << QStringLiteral("G.AccountType = :AccountType");
    if (!clauses.isEmpty())
        lines[0] += QStringLiteral(" WHERE ") + clauses.join(QStringLiteral(" AND "));
    return lines;
}

namespace {

    const char *const kAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    // Landscape: sixteen columns across about 1050 units.
    std::vector<report::ListColumn> columns()
    {
        static const char *const heads[] = { "1 月份", "2 月份", "3 月份", "4 月份", "5 月份",
            "6 月份", "7 月份", "8 月份", "9 月份", "10 月份", "11 月份", "12 月份" };
        static const char *const fields[] = { "Period1", "Period2", "Period3", "Period4", "Period5",
            "Period6", "Period7", "Period8", "Period9", "Period10", "Period11", "Period12" };
        std::vector<report::ListColumn> list {
            { "科目编号", "GLAccount", 0, 48, kLeft },
            { "名称", "AccountName", 50, 96, kLeft },
            { "年度", "GLYear", 148, 30, kLeft },
            { "起始余额", "OpeningBal", 180, 66, kRight, kAmountFormat },
        };
        for (int n = 0; n < 12; ++n)
            list.push_back({ heads[n], fields[n], 248.0 + n * 67, 65, kRight, kAmountFormat });
        return list;
    }

} // namespace

TrptGLBalances::TrptGLBalances(const store::DatabasePtr &db, const QString &mode,
    const QStringList &sql, const ledger::TotalsFilter &filter)
    : DataMode(mode)
    , query_(std::make_unique<store::Query>(db))
{
    qryGLAccnt = query_.get();
    qryGLAccnt->setObjectName(QStringLiteral("qryGLAccnt"));
    qryGLAccnt->setSql(ledger::filteredTotalsSql(sql, filter));
    if (filter.year)
        qryGLAccnt->setParam(QStringLiteral("GLYear"), *filter.year);
    if (filter.accountType)
        qryGLAccnt->setParam(QStringLiteral("AccountType"), *filter.accountType);
    ledger::addPeriodFields(*qryGLAccnt);
    const ledger::TotalsMode totalsMode = ledger::totalsModeOfWord(DataMode);
    qryGLAccnt->hooks.calcFields
        = [totalsMode](store::Dataset &ds) { ledger::fillPeriodFigures(ds, totalsMode); };
    qryGLAccnt->open();
    rows_ = std::make_unique<report::DatasetSource>(*qryGLAccnt);
    setSource(rows_.get());

    font = report::reportFont(8);
    const std::vector<report::ListColumn> cols = columns();
    report::addStandardListFrame(*this, QStringLiteral("汇总"), cols);
    // The shared frame lays out portrait lists; this one needs the width of landscape.
    orientation = QPageLayout::Landscape;
    report::Band &detail = report::addListDetail(*this, cols);
    report::Band &summary = addBand(report::BandType::Summary, 24);
    summary.addLine(QLineF(0, 2, 1050, 2));
    summary.addLabel(QStringLiteral("合计报告:"), report::listCell(cols[1], 4));
    for (std::size_t i = 3; i < cols.size(); ++i) {
        report::ListColumn column = cols[i];
        summary
            .addAggregate(addSum(report::fieldExpr(QString::fromLatin1(column.field)), detail),
                report::listCell(column, 4), QString::fromLatin1(kAmountFormat))
            .alignment
            = column.alignment;
    }
}

TrptGLBalances::~TrptGLBalances() = default;

} // namespace ledger
