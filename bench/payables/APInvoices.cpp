// The payable invoices (goals: the list over 100,000 invoices opens in under 100 ms with the
// process's peak under 100 MB, and filtered by currency in under 200 ms; an invoice of 200
// distribution lines opens, and Cancel puts its lines back, each in under 100 ms; posting 20,000
// invoices of 5 lines at 2,000 or more a second with the peak under 100 MB):
//   APInvoiceListOpen: the list window made and shown at its first row, a screen of 40 rows read.
//   APInvoiceListCurrency: the filter dialog's OK with currency 2 (a condition of the list's
//     query), the rows counted for the scroll bar and a screen read.
//   APInvoiceOpen200Lines: the editor made and positioned on the invoice of 200 lines.
//   APInvoiceCancel200Lines: the editor on it, one line deleted (the lines saved first), Cancel.
//   APInvoicePosting: 20,000 invoices of 5 lines, one in five in the foreign currency, posted
//     through the posting routine of the dialog.
// The company: 1,000 vendors (every fifth in currency 2 at rate 3), 100,000 invoices over the
// year, 5 lines each for the posting's own company.
#include "core/PostingRun.h"
#include "payables/APInvoiceForm.h"
#include "payables/APInvoicePosting.h"
#include "payables/APInvoicesFilterForm.h"
#include "payables/APInvoicesForm.h"
#include "store/BatchRun.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DbGrid.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

constexpr int listInvoices = 100000;
constexpr int invoiceScreenRows = 40;

double invoicePeakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void fillMasters(store::Database &db)
{
    db.exec(QStringLiteral(
        "INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
        " EPeriodFromYYYY, EPeriodFromPP) VALUES (1, 2026, 2026, 3, 2026, 1)"));
    db.exec(QStringLiteral(
        "INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, APGLAccountID,"
        " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID, GainLossExchangeGLAccntID)"
        " VALUES (1, '人民币', 0, 2100, 1, 1, 1, 7000), (2, '美元', 3, 2101, 1, 1, 1, 7001)"));
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19) "
        "INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
        "SELECT 5000 + i, CAST(5000 + i AS TEXT), printf('费用%d', i), 4 FROM n"));
    db.exec(QStringLiteral(
        "INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) VALUES"
        " (2100, '2100', '应付', 2), (2101, '2101', '应付美元', 2), (7000, '7000', '汇兑', 4),"
        " (7001, '7001', '汇兑美元', 4)"));
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO Vendor (VendorID, VendorNo, VendorName, Phone, CurrencyID, Suspended) "
        "SELECT 10000 + i, CAST(1001 + i AS TEXT), printf('供应商%04d有限公司', i), '021-5000', "
        "CASE WHEN i % 5 = 4 THEN 2 ELSE 1 END, 0 FROM n"));
}

// `count` invoices (one in five of a vendor in currency 2) of `lines` lines of 10.00 each.
void fillInvoices(store::Database &db, int count, int lines)
{
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO APInv (APInvoiceID, VendorID, InvoiceNo, Description, InvoiceDate, DueDate,"
        " InvoiceAmount, PaidAmount, Owing, GLYear, GLPeriod, Posted) "
        "SELECT i, 10000 + (i % 200) * 5 + CASE WHEN i % 5 = 4 THEN 4 ELSE i % 4 END,"
        " printf('F%06d', i), '办公用品', date('2026-01-01', '+' || (i % 365) || ' days'),"
        " date('2026-02-01', '+' || (i % 365) || ' days'), %2, 0, %2, 2026, 1 + i % 12, 0 FROM n")
                .arg(count - 1)
                .arg(qint64(lines) * 100000));
    if (lines > 0)
        db.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
            "s(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM s WHERE j < %2) "
            "INSERT INTO APInvDet (APInvoiceID, Seq, GLAccountID, GLAmount) "
            "SELECT i, j, 5000 + (i + j) % 20, 100000 FROM n, s")
                    .arg(count - 1)
                    .arg(lines));
}

const store::DatabasePtr &listCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        fillMasters(*opened);
        fillInvoices(*opened, listInvoices, 0);
        // The invoice the editor cases open: 200 lines.
        opened->exec(QStringLiteral("UPDATE APInv SET InvoiceAmount = 20000000, Owing = 20000000"
                                    " WHERE APInvoiceID = 7"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE s(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM s WHERE j < 200) "
            "INSERT INTO APInvDet (APInvoiceID, Seq, GLAccountID, GLAmount) "
            "SELECT 7, j, 5000 + j % 20, 1000000 FROM s"));
        return opened;
    }();
    return db;
}

int readInvoiceScreen(store::Table &invoices)
{
    int read = 0;
    for (invoices.first(); !invoices.eof() && read < invoiceScreenRows; invoices.next()) {
        benchmark::DoNotOptimize(invoices.fieldByName(QStringLiteral("VendorName"))->asString());
        benchmark::DoNotOptimize(invoices.fieldByName(QStringLiteral("Age"))->asString());
        ++read;
    }
    return read;
}

void BM_APInvoiceListOpen(benchmark::State &state)
{
    const store::DatabasePtr &db = listCompany();
    int read = 0;
    for (auto _ : state) {
        auto list = std::make_unique<payables::TfrmAPInvoices>(db);
        list->FormShow();
        read = readInvoiceScreen(*list->tblAPInv);
        benchmark::DoNotOptimize(list->DBGrid1->model()->rowCount());
    }
    state.counters["rowsRead"] = read;
    state.counters["peakMB"] = invoicePeakMegabytes();
}
BENCHMARK(BM_APInvoiceListOpen)->Unit(benchmark::kMillisecond);

void BM_APInvoiceListCurrency(benchmark::State &state)
{
    const store::DatabasePtr &db = listCompany();
    payables::TfrmAPInvoices list(db);
    list.FormShow();
    payables::TfrmAPInvoicesFilter *dialog = list.filterDialog();
    int shown = 0;
    for (auto _ : state) {
        dialog->choose(0, qint64(2));
        dialog->btnOKClick();
        shown = list.tblAPInv->recordCount();
        readInvoiceScreen(*list.tblAPInv);
    }
    state.counters["invoicesShown"] = shown;
}
BENCHMARK(BM_APInvoiceListCurrency)->Unit(benchmark::kMillisecond);

void BM_APInvoiceOpen200Lines(benchmark::State &state)
{
    const store::DatabasePtr &db = listCompany();
    for (auto _ : state) {
        auto editor = std::make_unique<payables::TfrmAPInvoice>(db);
        editor->openDocument(7);
        benchmark::DoNotOptimize(editor->DBGrid1->model()->rowCount());
    }
}
BENCHMARK(BM_APInvoiceOpen200Lines)->Unit(benchmark::kMillisecond);

void BM_APInvoiceCancel200Lines(benchmark::State &state)
{
    const store::DatabasePtr &db = listCompany();
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<payables::TfrmAPInvoice>(db);
        editor->openDocument(7);
        editor->lines()->first();
        editor->lines()->deleteRecord();
        state.ResumeTiming();
        editor->discardChanges();
        state.PauseTiming();
        store::Statement count
            = db->prepare(QStringLiteral("SELECT COUNT(*) FROM APInvDet WHERE APInvoiceID = 7"));
        lines = count.step() ? int(count.columnInt64(0)) : 0;
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["linesBack"] = lines;
}
BENCHMARK(BM_APInvoiceCancel200Lines)->Unit(benchmark::kMillisecond);

void BM_APInvoicePosting(benchmark::State &state)
{
    const int count = 20000;
    QTemporaryDir dir;
    store::createCompanyTables(dir.path());
    store::DatabasePtr db = store::Database::open(dir.path());
    fillMasters(*db);
    fillInvoices(*db, count, 5);
    const double peakBefore = invoicePeakMegabytes();
    int posted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *sql : { "UPDATE APInv SET Posted = 0", "DELETE FROM JV",
                 "DELETE FROM JVDet", "DELETE FROM JVCtl", "DELETE FROM VBalance" })
            db->exec(QString::fromLatin1(sql));
        state.ResumeTiming();
        const core::PostingResult result = payables::postUnpostedInvoices(*db);
        posted = result.posted;
        if (!result.refused.empty() || result.error)
            state.SkipWithError("an invoice was refused");
    }
    state.counters["invoices"] = posted;
    state.counters["invoicesPerSecond"] = benchmark::Counter(
        double(posted) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakBeforeMB"] = peakBefore;
    state.counters["peakMB"] = invoicePeakMegabytes();
}
BENCHMARK(BM_APInvoicePosting)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
