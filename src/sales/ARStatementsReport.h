#pragma once
#include "report/Report.h"
#include "report/RowSource.h"
#include "sales/ARStatements.h"
#include "store/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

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
    int lineCount() const { return int(lines_.size()); }

private:
    // One invoice line with its customer's heading.
    struct Line
    {
        qint64 customerId;
        QString customerNo;
        QString customerName;
        QString address[4]; // the first address line, then the lines statementAddress makes
        bool hasCurrency;
        QString currencyName;
        QString message;
        QString invoiceNo;
        QDate invoiceDate;
        QString description;
        Money amount;
        Money owing;
        QDate dueDate;
    };
    void load(const store::DatabasePtr &db, const StatementChoice &choice);
    void addHeading(report::Band &band, bool overflow);

    QStringList queryLines_;
    std::vector<Line> lines_;
    report::RowsOf<Line> rows_;
    QString companyLines_[4];
    QString asOfText_;
    int customers_ = 0;
    // The continuation mark (a line printed since the last statement began) and the statement's
    // page number that the overflow heading shows.
    bool continuing_ = false;
    int statementPage_ = 1;
};

} // namespace sales
