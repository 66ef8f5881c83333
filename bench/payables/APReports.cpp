// The payables reports over a large company (goals: open payables over 100,000 open invoices of
// 2,000 vendors prepared in under 3 s; the history of a month with 10,000 invoices and 10,000
// cheques prepared in under 1 s):
//   APOpenPayables: the report made, its query run without a choice, every page laid out.
//   APOpenPayablesCurrency: the same with the currency of rate 0.25 chosen.
//   APHistoryMonth: the history of month 4 made (its rows read) and every page laid out.
// The company: currencies at rates 1, 0.25 and 0; 2,000 vendors (in those currencies by turn);
// 100,000 open invoices (one in ten unposted, 10,000 of them in month 4 of 2031, the rest spread
// over the other months); 20,000 cheques, half of them in month 4, and a few void ones.
#include "payables/APHistory.h"
#include "payables/OpenPayables.h"
#include "report/Page.h"
#include "store/Company.h"
#include "store/Database.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int apReportVendors = 2000;
constexpr int apReportInvoices = 100000;
constexpr int apReportMonthRows = 10000;

const store::DatabasePtr &apReportCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, APGLAccountID, "
            "APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID) VALUES "
            "(1, '人民币', 1, 1, 1, 1, 1), (2, '美元', 0.25, 1, 1, 1, 1), "
            "(3, '无汇率', 0, 1, 1, 1, 1)"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < LAST) "
            "INSERT INTO Vendor (VendorID, VendorNo, VendorName, CurrencyID) "
            "SELECT i, 1001 + i, printf('供应商%05d有限公司', (i * 7919) % VENDORS), 1 + i % 3 "
            "FROM n")
                         .replace(QStringLiteral("LAST"), QString::number(apReportVendors - 1))
                         .replace(QStringLiteral("VENDORS"), QString::number(apReportVendors)));
        // Owing from 0.01 to 999.99, never 0; a credit invoice now and then.
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < LAST) "
            "INSERT INTO APInv (APInvoiceID, VendorID, InvoiceNo, InvoiceDate, InvoiceAmount, "
            "PaidAmount, Owing, GLPeriod, GLYear, Posted) "
            "SELECT i, i % VENDORS, printf('P%07d', i), printf('2031-%02d-%02d', m, 1 + i % 28), "
            "a + 50000, 50000, a, m, 2031, CASE WHEN i % 10 = 9 THEN 0 ELSE 1 END FROM "
            "(SELECT i, CASE WHEN i < MONTHROWS THEN 4 ELSE 5 + i % 8 END AS m, "
            "(CASE WHEN i % 97 = 0 THEN -1 ELSE 1 END) * (100 + (i * 31) % 9999900) AS a "
            "FROM n)")
                         .replace(QStringLiteral("LAST"), QString::number(apReportInvoices - 1))
                         .replace(QStringLiteral("VENDORS"), QString::number(apReportVendors))
                         .replace(QStringLiteral("MONTHROWS"), QString::number(apReportMonthRows)));
        opened->exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < LAST) "
                "INSERT INTO APCheq (ChequeID, ChequeNo, VendorID, BankID, GLPeriod, GLYear, "
                "ChequeDate, ChequeAmount, Posted, Void) "
                "SELECT i, 100001 + i, CASE WHEN i % 500 = 499 THEN NULL ELSE (i * 3) % VENDORS "
                "END, 1, "
                "CASE WHEN i % 500 = 499 THEN NULL WHEN i < MONTHROWS THEN 4 ELSE 6 END, 2031, "
                "'2031-04-15', 10000 + i * 100, i % 2, CASE WHEN i % 500 = 499 THEN 1 ELSE 0 END "
                "FROM n")
                .replace(QStringLiteral("LAST"), QString::number(2 * apReportMonthRows - 1))
                .replace(QStringLiteral("VENDORS"), QString::number(apReportVendors))
                .replace(QStringLiteral("MONTHROWS"), QString::number(apReportMonthRows)));
        return opened;
    }();
    return db;
}

void prepareOpenPayables(benchmark::State &state, std::optional<qint64> currency)
{
    const store::DatabasePtr &db = apReportCompany();
    int pages = 0;
    for (auto _ : state) {
        payables::TrptOpenPayables rpt(db);
        payables::APReportChoice choice;
        choice.currencyId = currency;
        rpt.setChoice(choice);
        rpt.open();
        pages = rpt.prepare().pageCount();
    }
    state.counters["pages"] = pages;
}

void BM_APOpenPayables(benchmark::State &state)
{
    prepareOpenPayables(state, std::nullopt);
}
BENCHMARK(BM_APOpenPayables)->Unit(benchmark::kMillisecond);

void BM_APOpenPayablesCurrency(benchmark::State &state)
{
    prepareOpenPayables(state, 2);
}
BENCHMARK(BM_APOpenPayablesCurrency)->Unit(benchmark::kMillisecond);

void BM_APHistoryMonth(benchmark::State &state)
{
    const store::DatabasePtr &db = apReportCompany();
    int pages = 0;
    int lines = 0;
    for (auto _ : state) {
        payables::APReportChoice choice;
        choice.period = 4;
        choice.year = 2031;
        payables::TrptAPHistory rpt(db, choice);
        pages = rpt.prepare().pageCount();
        lines = rpt.documentCount() + rpt.paymentCount();
    }
    state.counters["pages"] = pages;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_APHistoryMonth)->Unit(benchmark::kMillisecond);

} // namespace
