// The receivables reports on a company of 2,000 customers with 100,000 open invoices (50 each,
// one customer in eleven with its statements off, messages and second address lines on some):
//   ARStatements/0: every statement read and all its pages prepared, no minimums (goal: under
//   3 s); ARStatements/1: the same with a minimum owing of 5,750.00 (three customers in five owe
//   that much) and minimum days, so the customer test's summary is read as well.
//   ARHistoryMonth: the history of one month with 10,000 invoices and receipts in it, every page
//   prepared (goal: under 1 s).
#include "sales/ARReports.h"
#include "core/PartyHistory.h"
#include "sales/ARStatementsReport.h"
#include "store/Company.h"
#include "store/Database.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int statementCustomers = 2000;
constexpr int openInvoices = 100000;
constexpr int monthReceipts = 2000;

double statementPeakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Invoices spread over 2031 by their key; month 6 (days 155 to 185 of the year) holds about
// 8,500 of them and the 2,000 receipts.
const store::DatabasePtr &statementCompany()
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
        opened->exec(QStringLiteral(
            "INSERT INTO Company (CompanyName, AddressLine1, AddressLine2, AddressLine3) "
            "VALUES ('维尔莫拉公司', '中山路1号', '杭州', '310000')"));
        opened->exec(QStringLiteral(
            "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
            "ARGLAccountID, ARDiscGLAccountID) VALUES (1, '人民币', 0, 0, 0, 0), "
            "(2, '美元', 0, 0, 0, 0)"));
        rows(statementCustomers,
            QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, "
                           "AddressLine1, AddressLine2, City, StateProv, ZipCode, Country, "
                           "CurrencyID, PrintStatement, CustomerMessage) SELECT i, 1000 + i, "
                           "printf('客户%05d有限公司', i), '一号路', CASE WHEN i % 3 = 0 THEN "
                           "'二楼' END, '杭州', '浙江', '310000', '中国', 1 + (i % 7 = 6), "
                           "i % 11 <> 10, CASE WHEN i % 4 = 0 THEN '请按时付款' END FROM n"));
        rows(openInvoices,
            QStringLiteral("INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, InvoiceDate, "
                           "Description, InvoiceAmount, Owing, NetDays, GLPeriod, GLYear, "
                           "Posted) SELECT i, i % 2000, printf('%08d', i), "
                           "date('2031-01-01', '+' || (i % 365) || ' days'), "
                           "printf('货款%d', i), 1170000, 1170000 - (i % 5) * 10000, 30, "
                           "1 + (i % 365) / 31, 2031, 1 FROM n"));
        rows(monthReceipts,
            QStringLiteral("INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, GLYear, "
                           "GLPeriod, PaymentDate, ChequeAmount) SELECT i, printf('R%07d', i), "
                           "i % 2000, 2031, 6, '2031-06-15', 500000 FROM n"));
        return opened;
    }();
    return db;
}

void BM_ARStatements(benchmark::State &state)
{
    const store::DatabasePtr &db = statementCompany();
    sales::StatementChoice choice;
    choice.asOf = QDate(2031, 12, 31);
    if (state.range(0)) {
        choice.minOwing = Money::fromInt(5750);
        choice.minDays = 30;
    }
    int pages = 0;
    int customers = 0;
    for (auto _ : state) {
        sales::TrptARStatements rpt(db, choice);
        pages = rpt.prepare().pageCount();
        customers = rpt.customerCount();
    }
    state.counters["pages"] = pages;
    state.counters["customers"] = customers;
    state.counters["peak_MB"] = statementPeakMegabytes();
}
BENCHMARK(BM_ARStatements)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ARHistoryMonth(benchmark::State &state)
{
    const store::DatabasePtr &db = statementCompany();
    core::PartyHistoryChoice choice;
    choice.period = 6;
    choice.year = 2031;
    int pages = 0;
    int lines = 0;
    for (auto _ : state) {
        sales::TrptARHistory rpt(db, choice);
        pages = rpt.prepare().pageCount();
        lines = rpt.documentCount() + rpt.paymentCount();
    }
    state.counters["pages"] = pages;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_ARHistoryMonth)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
