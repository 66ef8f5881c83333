/*
 * Fills a company with a few items, salesmen and customers, adds posted invoices of 2031 on
 * demand, and runs an analysis report to finished pages. Tests call prepareSales after seeding and
 * read the pages back through texts or allTexts. The selection line names the year, so the 2031
 * written by addPosted and the one in prepareSales must stay the same.
 */
#include "SalesAnalysisFixture.h"

#include "sales/SalesReports.h"
#include "store/Database.h"
#include "store/Query.h"

namespace salestest {

void SalesAnalysisFixture::SetUp()
{
    auto &d = *db();
    // Type 0 is a real row, so a report that took key 0 for no type would misplace item 12.
    d.exec("INSERT INTO ItemType (ItemTypeID, TypeName) VALUES (0, '零类'), (1, '五金')");
    d.exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, ItemTypeID, SalesGLAccountID) VALUES"
           " (10, 'A10', '扳手', 1, 4000), (11, 'A11', '螺丝', 1, 4000), (12, 'B12', '油漆', 0, "
           "4000)");
    d.exec("INSERT INTO Salesman (SalesmanID, FirstName, LastName) VALUES"
           " (1, '三', '张'), (2, '', '李')");
    addCustomerType(1, QStringLiteral("批发"));
    addCustomerType(2, QStringLiteral("零售"));
    addCustomer(1, QStringLiteral("K1"), 1);
    addCustomer(2, QStringLiteral("K2"), 2);
    addCustomer(3, QStringLiteral("K3"), 1);
    d.exec("UPDATE Customer SET SalesmanID = 1, Phone = '555-01' WHERE CustomerID = 1");
    d.exec("UPDATE Customer SET SalesmanID = 2 WHERE CustomerID = 2");
    d.exec("INSERT INTO Job (JobID, JobName) VALUES (5, '安装工程')");
    d.exec("INSERT INTO Task (TaskID, JobID, LineNo, TaskName) VALUES (7, 5, 1, '布线')");
}

void SalesAnalysisFixture::addPosted(qint64 id, const QString &number, qint64 customer, int period,
    double rate, const std::vector<AnalysisLine> &lines, QVariant salesman, qint64 amountCents)
{
    // Period 3 gives the date 2031-03-10. InvoiceAmount is the caller's and is not summed from the
    // lines.
    db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceDate, InvoiceAmount,"
               " GLYear, GLPeriod, Printed, Posted, ExchangeRate, SalesmanID)"
               " VALUES (?, ?, ?, ?, ?, 2031, ?, 1, 1, ?, ?)",
        { id, number, customer, QStringLiteral("2031-%1-10").arg(period, 2, 10, QLatin1Char('0')),
            amountCents * 100, period, rate, salesman });
    int seq = 0;
    for (const AnalysisLine &l : lines) {
        // Prices go in unscaled, 80000 being 8.00, unlike amountCents, which is multiplied by 100.
        db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity, UnitPrice, JobID,"
                   " TaskID, ItemTypeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { id, ++seq, l.itemId, l.quantity, l.priceRaw, l.jobId, l.taskId, l.lineTypeId });
    }
}

QStringList SalesAnalysisFixture::texts(const report::PreparedReport &pages, const QString &name)
{
    QStringList out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const report::TextItem &item : pages.page(p).texts) {
            // The match is on the exact name, so an item printed on several pages gives one entry
            // for each time it appears.
            if (item.name == name)
                out << item.text;
        }
    }
    return out;
}

QStringList SalesAnalysisFixture::allTexts(const report::PreparedReport &pages)
{
    QStringList out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const report::TextItem &item : pages.page(p).texts)
            out << item.text;
    }
    return out;
}

const report::PreparedReport &prepareSales(
    sales::SalesReport &report, int period, const QString &clauses)
{
    const bool month = report.entry() == sales::SalesReportEntry::InvoiceRegister;
    // clauses is joined on after the arguments are filled in, so a percent sign in it stays as
    // written.
    report.setSelectionLine(
        QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = 2031) AND (I.GLPeriod %1 %2)")
            .arg(month ? QStringLiteral("=") : QStringLiteral("<="))
            .arg(period)
        + clauses);
    // Both the selection line and the period are in place before the report is opened.
    report.ReportPeriod = period;
    report.open();
    return report.prepare();
}

} // namespace salestest
