#pragma once
#include "ledger/FinancialStmtFigures.h"
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QString>

#include <memory>

namespace store {
class Dataset;
class Query;
} // namespace store

namespace ledger {

// The statement the report prints: the chosen FStmt row.
struct StmtChoice
{
    qint64 StmtID = 0;
    QString StmtTitle;
    QString ColumnFormat;
};

// The printed financial statement "财务报表": A4 portrait, one line per statement line in LineNo
// order with its heading and up to six figures as the column format binds them; headings in
// bold, detail lines indented further, total lines a little lower under short rules. The figures
// come from StmtComputation as calculated fields of qryFStmtLin.
class TrptFinancialStmt : public report::Report
{
public:
    // Reads the statement's lines, ranges and links and the ledger of `year` (and `year` - 1, and
    // the budget for the budget formats). Throws store::Error.
    TrptFinancialStmt(const store::DatabasePtr &db, const StmtChoice &stmt, int period, int year);
    ~TrptFinancialStmt() override;

    int GetPeriod() const { return period_; }
    int GetYear() const { return year_; }

    // The line's own ranges added into `blocks`, and one range's accounts added into them.
    void GetLineAmounts(qint64 seq, StmtBlocks &blocks) const;
    void GetAndAddRangeTotals(const QString &from, const QString &to, StmtBlocks &blocks) const;
    // The current line's twelve calculated fields.
    void qryFStmtLinCalcFields(store::Dataset &ds) const;
    // The detail band's style for the line being printed (heading, detail, total).
    void DetailBeforePrint(report::Band &band, const report::Context &context) const;

    const StmtComputation &computation() const { return *computation_; }

    store::Query *qryFStmtLin;

private:
    int period_;
    int year_;
    std::vector<StmtColumn> columns_;
    std::unique_ptr<StmtComputation> computation_;
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

// The period label of the ledger reports: "月份: 03/2024".
QString periodLabel(int period, int year);

} // namespace ledger
