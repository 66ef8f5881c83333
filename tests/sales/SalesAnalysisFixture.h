#pragma once
// A small company of posted sales for the analysis reports: two item types (one of them type 0),
// items of each, a line without an item billed from a time sheet, salesmen (one with a single name
// part), customer types and customers with and without a salesman, invoices of several months and
// rates.
#include "SalesFixture.h"

#include "report/Page.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace sales {
class SalesReport;
}

namespace salestest {

struct AnalysisLine
{
    QVariant itemId;
    double quantity;
    qint64 priceRaw; // ten-thousandths
    QVariant jobId = {};
    QVariant taskId = {};
    QVariant lineTypeId = {}; // the line's own ItemTypeID, which the editor leaves empty
};

class SalesAnalysisFixture : public SalesFixture
{
protected:
    void SetUp() override;

    // A posted invoice of 2031 in `period`; `salesman`: the invoice's own salesman.
    void addPosted(qint64 id, const QString &number, qint64 customer, int period, double rate,
        const std::vector<AnalysisLine> &lines, QVariant salesman = {}, qint64 amountCents = 0);

    // Texts of the items named `name` over all prepared pages, in page order.
    static QStringList texts(const report::PreparedReport &pages, const QString &name);
    // Every text of the prepared pages.
    static QStringList allTexts(const report::PreparedReport &pages);
};

// The report of `entry` for months 1 to `period` of 2031 (the month alone for the register), with
// `clauses` appended to its selection line, opened and prepared.
const report::PreparedReport &prepareSales(
    sales::SalesReport &report, int period, const QString &clauses = {});

} // namespace salestest
