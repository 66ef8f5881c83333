#pragma once
#include "report/Report.h"
#include "report/RowSource.h"
#include "sales/ARStatements.h"
#include "store/Database.h"

namespace sales {

// The customer statements (rptARStatements, "应收账报表"): for each customer the test lets
// through, one statement of its open invoices as of a date, each statement starting on a page of
// its own. A statement that runs over a page goes on under the overflow heading, numbered from
// the statement's own first page. Reads everything at creation (the statements' query and, when a
// minimum is set, one summary of every customer's open invoices); writes nothing.
class TrptARStatements : public report::Report
{
public:
    TrptARStatements(const store::DatabasePtr &db, const StatementChoice &choice);

    // The query it ran, as its two lines.
    const QStringList &queryLines() const { return queryLines_; }
    // Customers and invoice lines the test let through.
    int customerCount() const { return customers_; }
    int lineCount() const { return rows_.rowCount(); }

private:
    void load(const store::DatabasePtr &db, const StatementChoice &choice);
    void addHeading(report::Band &band, bool overflow);

    QStringList queryLines_;
    report::VectorSource rows_;
    QString companyLines_[4];
    QString asOfText_;
    int customers_ = 0;
    // The continuation mark (a line printed since the last statement began) and the statement's
    // page number that the overflow heading shows.
    bool continuing_ = false;
    int statementPage_ = 1;
};

} // namespace sales
