// The sales analysis reports over a year of 200,000 posted invoice lines (40,000 invoices of five
// lines, 2,000 customers of 20 types and 20 salesmen, 2,000 items of 40 types, a tenth of the
// lines billed from time sheets without an item, a third of the invoices at a foreign rate): each
// of the nine reports made, its query opened for the year to month 12 and every page prepared
// (goal: under 2 s each, peak memory under 200 MB), and the sales history's first screen of 40
// lines as the filter's OK opens it, with the count of rows its grid asks for (goal: under
// 300 ms).
#include "sales/SalesHistory.h"
#include "sales/SalesReports.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Field.h"
#include "store/Query.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int analysisInvoices = 40000;
constexpr int linesPerInvoice = 5;

double analysisPeakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

const store::DatabasePtr &analysisCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        const auto rows = [&](int count, const QString &insert) {
            opened->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                        "FROM n WHERE i < %1) ")
                             .arg(count - 1)
                + insert);
        };
        rows(20,
            QStringLiteral("INSERT INTO Salesman (SalesmanID, FirstName, LastName) "
                           "SELECT i, printf('名%02d', i), printf('姓%02d', i) FROM n"));
        rows(20,
            QStringLiteral("INSERT INTO CusType (CustomerTypeID, TypeName) "
                           "SELECT i, printf('客户类别%02d', i) FROM n"));
        rows(2000,
            QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, "
                           "CustomerTypeID, SalesmanID, Phone) SELECT i, 1000 + i, "
                           "printf('客户%05d有限公司', i), i % 20, i % 20, '010-1' FROM n"));
        rows(40,
            QStringLiteral("INSERT INTO ItemType (ItemTypeID, TypeName) "
                           "SELECT i, printf('商品类别%02d', i) FROM n"));
        rows(2000,
            QStringLiteral("INSERT INTO Item (ItemID, ItemNo, ItemDescription, ItemTypeID, "
                           "SalesGLAccountID) SELECT i, printf('P%05d', i), "
                           "printf('商品%05d', i), i % 40, 4000 FROM n"));
        rows(analysisInvoices,
            QStringLiteral("INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, InvoiceDate, "
                           "InvoiceAmount, GLPeriod, GLYear, Printed, Posted, ExchangeRate, "
                           "Tax1ID, Tax1Code, Tax1Rate, TaxableAmtCode1, TaxableAmount1) "
                           "SELECT i, i % 2000, printf('%08d', i), "
                           "date('2031-01-01', '+' || (i % 365) || ' days'), 1170000, "
                           "1 + (i % 365) / 31, 2031, 1, 1, CASE WHEN i % 3 = 0 THEN 6.5 ELSE 1 "
                           "END, 1 + i % 4, 'G', 17, 'G', 1000000 FROM n"));
        rows(analysisInvoices * linesPerInvoice,
            QStringLiteral("INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity, UnitPrice, "
                           "JobID, TaskID) SELECT i / 5, i % 5, CASE WHEN i % 10 = 9 THEN NULL "
                           "ELSE (i * 7) % 2000 END, 1 + i % 4, 2150 + i % 1000, CASE WHEN "
                           "i % 10 = 9 THEN 1 END, CASE WHEN i % 10 = 9 THEN 1 END FROM n"));
        opened->exec(QStringLiteral(
            "INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription, TaxGLAccountID) "
            "VALUES (1, 'A', 17, 'G', 'A', 1), (2, 'B', 17, 'G', 'B', 1), "
            "(3, 'C', 17, 'G', 'C', 1), (4, 'D', 17, 'G', 'D', 1)"));
        return opened;
    }();
    return db;
}

void BM_SalesAnalysisReport(benchmark::State &state)
{
    const store::DatabasePtr &db = analysisCompany();
    const auto entry = sales::SalesReportEntry(state.range(0));
    int pages = 0;
    for (auto _ : state) {
        auto rpt = sales::makeSalesReport(db, entry);
        sales::SalesSelection none;
        rpt->setSelectionLine(sales::salesSelectionLine(entry, 2031, 12, none));
        rpt->ReportPeriod = 12;
        rpt->open();
        pages = rpt->prepare().pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = analysisPeakMegabytes();
    state.SetLabel(sales::salesReportListText(entry).toStdString());
}
BENCHMARK(BM_SalesAnalysisReport)
    ->DenseRange(0, sales::salesReportEntryCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The report's query alone, opened and read to its end, beside the whole report above.
void BM_SalesAnalysisQuery(benchmark::State &state)
{
    const store::DatabasePtr &db = analysisCompany();
    const auto entry = sales::SalesReportEntry(state.range(0));
    int rows = 0;
    for (auto _ : state) {
        auto rpt = sales::makeSalesReport(db, entry);
        sales::SalesSelection none;
        rpt->setSelectionLine(sales::salesSelectionLine(entry, 2031, 12, none));
        rpt->ReportPeriod = 12;
        rpt->open();
        rows = 0;
        for (rpt->query()->first(); !rpt->query()->eof(); rpt->query()->next())
            ++rows;
    }
    state.counters["rows"] = rows;
    state.SetLabel(sales::salesReportListText(entry).toStdString());
}
BENCHMARK(BM_SalesAnalysisQuery)
    ->DenseRange(0, sales::salesReportEntryCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_SalesHistoryFirstScreen(benchmark::State &state)
{
    const store::DatabasePtr &db = analysisCompany();
    int read = 0;
    for (auto _ : state) {
        store::Query query(db);
        sales::SalesHistoryRows rows(db, query);
        rows.apply(sales::salesHistoryLines({}));
        rows.open();
        // The grid asks for the number of rows before it paints.
        benchmark::DoNotOptimize(query.recordCount());
        read = 0;
        for (query.first(); !query.eof() && read < 40; query.next()) {
            query.fieldByName(QStringLiteral("Description"))->displayText();
            query.fieldByName(QStringLiteral("Domestic"))->displayText();
            ++read;
        }
    }
    state.counters["rows_read"] = read;
    state.counters["peak_MB"] = analysisPeakMegabytes();
}
BENCHMARK(BM_SalesHistoryFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
