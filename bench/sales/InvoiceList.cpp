// The sales invoice list over 100,000 invoices of 10,000 customers (half of them paying in a
// second currency): the window made and shown at its first row with a screen of 40 rows read, as
// the main menu opens it (goal: under 100 ms, peak memory under 100 MB), and the filter dialog's
// currency choice applied to the open list, its rows counted for the scroll bar and the first
// screen read again (goal: under 200 ms).
#include "sales/ARInvoicesFilterForm.h"
#include "sales/ARInvoicesForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

constexpr int invoiceRows = 100000;
constexpr int customerRows = 10000;
constexpr int screen = 40;

// ru_maxrss is the highest resident size the process has reached and never falls, so the figure
// also covers building the company and any case run earlier in the process.
double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Both cases call this before their loops, so the seeding is not timed.
const store::DatabasePtr &invoiceCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
            "ARGLAccountID, ARDiscGLAccountID) VALUES "
            "(1, '人民币', 0, 0, 0, 0), (2, '美元', 0, 0, 0, 0)"));
        // arg() replaces the lowest-numbered marker, here %1, with 9999. It can also read %06 and
        // %07 in the printf formats as markers, so a second arg() on this text would spoil them.
        // An odd i gets currency 2.
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID, Phone) "
            "SELECT 10000 + i, 1001 + i, printf('客户%06d有限公司', i), 1 + i % 2, "
            "printf('010-%07d', i) FROM n")
                         .arg(customerRows - 1));
        // Integer division puts 50 invoices on each day. The last, i = 99999, belongs to customer
        // 19999 and falls 1,999 days after the first, in year 2020 + 5. The period cycles by day,
        // not by month: that invoice gets 1 + 1999 % 12 = 8.
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, InvoiceDate, InvoiceAmount, "
            "Owing, GLPeriod, GLYear, Printed, Posted, TimeInvoice) "
            "SELECT i, 10000 + i % %2, 10001 + i, date('2020-01-01', '+' || (i / 50) || ' days'), "
            "1000000 + i, CASE WHEN i % 3 = 0 THEN 500000 ELSE 0 END, 1 + (i / 50) % 12, "
            "2020 + i / 18250, 1, i % 2, 0 FROM n")
                         .arg(invoiceRows - 1)
                         .arg(customerRows));
        return opened;
    }();
    return db;
}

int readScreen(store::Table &invoices)
{
    int read = 0;
    // A list shorter than a screen ends the loop early, and the smaller count returned fails the
    // callers' checks.
    for (invoices.first(); !invoices.eof() && read < screen; invoices.next()) {
        invoices.fieldByName(QStringLiteral("CustomerName"))->displayText();
        invoices.fieldByName(QStringLiteral("InvoiceDate"))->displayText();
        ++read;
    }
    return read;
}

void BM_InvoiceListOpen(benchmark::State &state)
{
    const store::DatabasePtr &db = invoiceCompany();
    int read = 0;
    int rows = 0;
    for (auto _ : state) {
        // The window lives inside the loop, so destroying it is timed as well as making it.
        auto list = std::make_unique<sales::TfrmARInvoices>(db);
        list->FormShow();
        rows = list->tblARInv->recordCount();
        read = readScreen(*list->tblARInv);
    }
    if (read != screen)
        state.SkipWithError("the list did not show a screen of invoices");
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_InvoiceListOpen)->Unit(benchmark::kMillisecond);

void BM_InvoiceListByCurrency(benchmark::State &state)
{
    const store::DatabasePtr &db = invoiceCompany();
    sales::TfrmARInvoices list(db);
    list.FormShow();
    sales::TfrmARInvoicesFilter *filter = list.filterDialog();
    // Chosen once, outside the timing. findData() gives -1 when no entry holds 2, which would
    // leave the box with nothing selected.
    filter->cboCurrency->setCurrentIndex(filter->cboCurrency->findData(qlonglong(2)));
    int read = 0;
    int rows = 0;
    for (auto _ : state) {
        filter->btnOKClick();
        rows = list.tblARInv->recordCount();
        read = readScreen(*list.tblARInv);
        // The filter is replaced between clicks with the timer paused. rows and read are taken
        // before this, so they describe the list as the click left it.
        state.PauseTiming();
        list.applyFilter(QString());
        state.ResumeTiming();
    }
    // Exactly half holds because customerRows is even, so an invoice's key and its customer's
    // offset are odd together. With 9,999 customers the count would be 49,995 and this check would
    // fail.
    if (read != screen || rows != invoiceRows / 2)
        state.SkipWithError("the filtered list is not the currency's invoices");
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_InvoiceListByCurrency)->Unit(benchmark::kMillisecond);

} // namespace
