#pragma once
#include "ledger/GLTotals.h"
#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace store {
class Dataset;
class Query;
} // namespace store

namespace ledger {
// Period1 to Period12 as calculated fields of a totals dataset, and their figures for its row.
void addPeriodFields(store::Dataset &ds);
void fillPeriodFigures(store::Dataset &ds, TotalsMode mode);
// The totals query's two lines, by account number or by name.
QStringList totalsSql(bool byName);
// The list's lines with the filter's WHERE clause on the first: a year (of the joined table
// `yearAlias`, "A" for GLActual) makes the join an inner one, so accounts without totals drop out.
QStringList filteredTotalsSql(
    const QStringList &sql, const TotalsFilter &filter, const QString &yearAlias);
// A printed list's query over accounts and years: the lines filtered as above, values bound.
void setUpQuery(store::Query &query, const QStringList &sql, const TotalsFilter &filter,
    const QString &yearAlias);

inline constexpr const char *amountFormat = "#,###,##0.00#;(#,###,##0.00#)";
// The columns of the printed lists over accounts and years (totals, budgets) on a landscape
// page: number, name, year, opening balance and the twelve periods from the fields
// `amountPrefix`1 to `amountPrefix`12 ("Period" or "Amount").
std::vector<report::ListColumn> accountYearColumns(const char *amountPrefix);

// The printed totals "汇总": A4 landscape, one line per account and year with the opening
// balance and the twelve figures as the mode word says, and their sums under "合计报告:".
class TrptGLBalances : public report::Report
{
public:
    TrptGLBalances(const store::DatabasePtr &db, const QString &DataMode, const QStringList &sql,
        const TotalsFilter &filter);
    ~TrptGLBalances() override;

    QString DataMode;
    store::Query *qryGLAccnt;

private:
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace ledger
