// A company made by make_company --generate N --post gives every sales analysis report and the
// sales history rows: a year of posted invoices over the salesmen, customer types and item types,
// time billed from time sheets, foreign rates and taxes.
#include "report/Page.h"
#include "sales/SalesHistory.h"
#include "sales/SalesReports.h"
#include "store/Database.h"
#include "store/Field.h"
#include "store/Query.h"
#include "support/CompanyFixture.h"
#include "support/TempDir.h"

#include <QDate>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs one counting query and returns its first column. A query that yields no row gives -1, which
// fails the "greater than" checks and the "equal to 0" check below alike, so a missing result
// cannot pass as a count.
qint64 generatedCount(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    return st.step() ? st.column(0).toLongLong() : -1;
}

// Collects the text of the items called `name`, page by page in stored order. There is one entry
// per occurrence, so the size tells how often the item was printed.
QStringList textsNamed(const report::PreparedReport &pages, const QString &name)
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

TEST(GeneratedSalesAnalysis, EveryReportAndTheHistoryHaveRows)
{
    SKIP_ON_SERVER("make_company makes its company in a directory of its own here");
    testsupport::TempDir dir;
    QProcess make;
    make.start(QStringLiteral(VELMORA_MAKE_COMPANY),
        { dir.path(), QStringLiteral("--generate"), QStringLiteral("300"),
            QStringLiteral("--post") });
    // Waits up to 120 seconds. This has to hold before the exit code is read, since a process that
    // did not start or is still running has no exit code to judge.
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    store::DatabasePtr db = store::Database::open(dir.path());
    const int year = QDate::currentDate().year();
    // What the reports need among the posted invoices: time lines without an item, foreign
    // rates, taxes, invoices in more than one month, customers with and without a salesman.
    EXPECT_GT(generatedCount(*db,
                  "SELECT count(*) FROM ARInvDet D INNER JOIN ARInv I ON I.ARInvoiceID ="
                  " D.ARInvoiceID WHERE I.Posted = 1 AND D.ItemID IS NULL AND D.JobID > 0"
                  " AND D.TaskID IS NOT NULL"),
        0);
    EXPECT_GT(
        generatedCount(*db, "SELECT count(*) FROM ARInv WHERE Posted = 1 AND ExchangeRate <> 1"),
        0);
    EXPECT_GT(
        generatedCount(*db, "SELECT count(*) FROM ARInv WHERE Posted = 1 AND Tax1ID IS NOT NULL"),
        0);
    EXPECT_GT(
        generatedCount(*db, "SELECT count(DISTINCT GLPeriod) FROM ARInv WHERE Posted = 1"), 1);
    EXPECT_EQ(generatedCount(*db,
                  "SELECT count(*) FROM ARInv WHERE GLPeriod <> CAST(substr(InvoiceDate, 6, 2)"
                  " AS INTEGER)"),
        0)
        << "every invoice dated in its period";
    EXPECT_GT(generatedCount(*db,
                  "SELECT count(DISTINCT C.SalesmanID) FROM ARInv I INNER JOIN Customer C ON"
                  " C.CustomerID = I.CustomerID WHERE I.Posted = 1"),
        1);
    // The register prints a single month, so it needs one with posted invoices; the highest posted
    // period of the year is such a month.
    const int lastMonth = int(generatedCount(*db,
        QStringLiteral("SELECT max(GLPeriod) FROM ARInv WHERE Posted = 1 AND GLYear = %1")
            .arg(year)));

    for (int e = 0; e < sales::salesReportEntryCount; ++e) {
        const auto entry = sales::SalesReportEntry(e);
        SCOPED_TRACE(e);
        std::unique_ptr<sales::SalesReport> rpt = sales::makeSalesReport(db, entry);
        // The register gets lastMonth and the other entries 12, so that their year-to-date line
        // takes in the whole year. The trailing underscore is needed because register is a
        // reserved word.
        const bool register_ = entry == sales::SalesReportEntry::InvoiceRegister;
        const int period = register_ ? lastMonth : 12;
        // The selection line and the period have to be in place before open() and prepare() work
        // with them.
        rpt->setSelectionLine(sales::salesSelectionLine(entry, year, period, {}));
        rpt->ReportPeriod = period;
        rpt->open();
        EXPECT_FALSE(rpt->isEmpty());
        const report::PreparedReport &pages = rpt->prepare();
        ASSERT_GT(pages.pageCount(), 0);
        if (!register_) {
            // The grand total is expected exactly once. A text of 0.00 would mean that rows were
            // found but their amounts did not reach the total.
            const QStringList total = textsNamed(pages, QStringLiteral("SummaryDomestic"));
            ASSERT_EQ(total.size(), 1);
            EXPECT_NE(total.first(), QStringLiteral("0.00"));
        }
        // Time lines have no ItemID, so an inner join to the items would lose them; the
        // description Jobs shows that they are printed.
        if (entry == sales::SalesReportEntry::ByTypeItem) {
            EXPECT_TRUE(textsNamed(pages, QStringLiteral("ItemDescription"))
                            .contains(QStringLiteral("Jobs")));
        }
    }

    // The history: every posted line, the time lines named by their job and task.
    store::Query query(db);
    sales::SalesHistoryRows rows(db, query);
    rows.apply(sales::salesHistoryLines({}));
    rows.open();
    int lines = 0;
    int timeLines = 0;
    for (query.first(); !query.eof(); query.next()) {
        ++lines;
        if (query.fieldByName(QStringLiteral("Description"))->asString().contains(u" - "))
            ++timeLines;
    }
    // Compares with the bare join of invoice and detail: a lookup in the history that dropped or
    // doubled a line would make the two counts differ.
    EXPECT_EQ(lines,
        generatedCount(*db,
            "SELECT count(*) FROM ARInvDet D INNER JOIN ARInv I ON I.ARInvoiceID = D.ARInvoiceID"
            " WHERE I.Posted = 1"));
    EXPECT_GT(timeLines, 0);
}

} // namespace
