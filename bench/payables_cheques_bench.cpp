// The cheque family's timings on a company made with plain SQL:
//  - PickList: the open invoices of a vendor with 10,000 of them (goal: under 100 ms);
//  - ChequeList: the cheque list over 100,000 cheques opened and shown (goal: under 100 ms);
//  - ChooseInvoice: an invoice chosen on a line of a cheque of 200 lines, the duplicate check and
//    the proposal included (goal: under 10 ms);
//  - Posting: 20,000 cheques of 3 allocations posted through the dialog's run (goal: 2,000 a
//    second or more, peak resident size under 100 MB);
//  - PrintRun: 1,000 cheques laid out and numbered (goal: under 2 s), and TakeBack: their numbers
//    taken back (goal: under 1 s).
#include "payables/APChequeForm.h"
#include "payables/APChequePosting.h"
#include "payables/APChequePrinting.h"
#include "payables/APChequesForm.h"
#include "report/Page.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The figure comes from the VmHWM line, which is in kB: "VmHWM: 51200 kB" loses its 6-character
// label and its unit and gives 51200 / 1024 = 50. The result is 0 when the file cannot be opened
// or has no such line.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// A company with vendor 1 (10,000 open invoices, ids 0..9999) and, for the list, 100,000
// cheques of vendors 2..101 (ids 1,000,000 up), each with one allocation.
store::DatabasePtr makeCompany(QTemporaryDir &dir)
{
    store::createCompanyTables(dir.path());
    store::DatabasePtr db = store::Database::open(dir.path());
    db->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP)"
             " VALUES (1, 2026, 2026, 3)");
    db->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, APGLAccountID,"
             " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID, GainLossExchangeGLAccntID)"
             " VALUES (1, '人民币', 0, 21, 49, 11, 48, 79)");
    db->exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID)"
             " VALUES (1, '工行', 10, 1)");
    db->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 101) "
             "INSERT INTO Vendor (VendorID, VendorNo, VendorName, City, CurrencyID, Suspended) "
             "SELECT i, 'V' || i, '供应商' || i, '上海', 1, 0 FROM n");
    db->exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
             "INSERT INTO APInv (APInvoiceID, VendorID, InvoiceNo, InvoiceDate, DiscountDate,"
             " InvoiceAmount, PaidAmount, DiscountAmount, DiscountTaken, Owing, GLYear, GLPeriod,"
             " Posted) SELECT i, 1, 'P' || i, '2026-03-01', '2026-03-20', 1000000, 0, 20000, 0,"
             " 1000000, 2026, 3, 1 FROM n");
    // Each of the vendors 2..101 gets 1,000 cheques. Period and date cycle separately: i = 13 is
    // period 2 on 2026-01-14. Ids from 1,000,000 up let BM_Posting reset its own cheques without
    // touching these, which are already posted.
    db->exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
             "INSERT INTO APCheq (ChequeID, ChequeNo, VendorID, BankID, GLYear, GLPeriod,"
             " ChequeDate, ChequeAmount, Reconciled, Posted, Void) SELECT 1000000 + i, i, 2 + i %"
             " 100, 1, 2026, 1 + i % 12, date('2026-01-01', '+' || (i % 300) || ' days'),"
             " 100000, 0, 1, 0 FROM n");
    return db;
}

struct Company
{
    // Members are made in this order and destroyed in reverse: the folder must exist before
    // makeCompany fills it, and the database handle is let go before the folder is removed.
    QTemporaryDir dir;
    store::DatabasePtr db = makeCompany(dir);
};

Company &company()
{
    // Made on the first call, which the cases do ahead of their timing loops, and then shared, so
    // rows left by one case are there for the next. BM_Posting makes its own company instead.
    static Company c;
    return c;
}

void BM_PickList(benchmark::State &state)
{
    store::Database &db = *company().db;
    std::size_t rows = 0;
    for (auto _ : state)
        rows = payables::openInvoices(db, 1, std::nullopt).size();
    state.counters["invoices"] = double(rows);
}
BENCHMARK(BM_PickList)->Unit(benchmark::kMillisecond);

void BM_ChequeList(benchmark::State &state)
{
    const store::DatabasePtr &db = company().db;
    for (auto _ : state) {
        auto *list = new payables::TfrmAPCheques(db);
        list->FormShow();
        benchmark::DoNotOptimize(list->tblAPCheq->position());
        delete list;
    }
}
BENCHMARK(BM_ChequeList)->Unit(benchmark::kMillisecond);

void BM_ChooseInvoice(benchmark::State &state)
{
    const store::DatabasePtr &db = company().db;
    // Google Benchmark may call the function several times while it looks for an iteration count,
    // so cheque 5 of an earlier call is cleared before it is inserted again.
    db->exec("DELETE FROM APInvChq WHERE ChequeID = 5");
    db->exec("DELETE FROM APCheq WHERE ChequeID = 5");
    db->exec("INSERT INTO APCheq (ChequeID, VendorID, BankID, GLYear, GLPeriod, ChequeDate,"
             " ChequeAmount, Reconciled, Posted, Void) VALUES (5, 1, 1, 2026, 3, '2026-03-15',"
             " 200 * 980000, 0, 0, 0)");
    db->exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
             "INSERT INTO APInvChq (APInvoiceID, ChequeID, Seq, PaymentAmount)"
             " SELECT i, 5, i + 1, 980000 FROM n");
    auto *editor = new payables::TfrmAPCheque(db);
    editor->openDocument(5);
    editor->header()->edit();
    editor->lines()->append();
    qint64 invoice = 200;
    for (auto _ : state) {
        // A new invoice each time (not on the cheque): the check passes and the proposal runs.
        editor->lines()->fieldByName(QStringLiteral("APInvoiceID"))->setAsInteger(invoice++);
    }
    // The pending line is dropped before the header's edit, and both before the editor goes.
    // Cheque 5 itself stays in the shared company.
    editor->lines()->cancel();
    editor->header()->cancel();
    delete editor;
}
BENCHMARK(BM_ChooseInvoice)->Unit(benchmark::kMillisecond);

// 20,000 cheques of 3 allocations (one on time with its discount, two in part) in a company of
// their own.
void BM_Posting(benchmark::State &state)
{
    const int count = 20000;
    QTemporaryDir dir;
    store::DatabasePtr db = makeCompany(dir);
    // The run's invoices are 100000..159999, three for each cheque and clear of vendor 1's
    // 0..9999.
    db->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 * 3 - 1) "
        "INSERT INTO APInv (APInvoiceID, VendorID, InvoiceNo, InvoiceDate, DiscountDate,"
        " InvoiceAmount, PaidAmount, DiscountAmount, DiscountTaken, Owing, GLYear, GLPeriod,"
        " Posted) SELECT 100000 + i, 2 + i % 100, 'Q' || i, '2026-03-01', '2026-03-20', 1000000,"
        " 0, 20000, 0, 1000000, 2026, 3, 1 FROM n")
                 .arg(count));
    // Crossing n with s gives three allocations a cheque and uses each invoice once: cheque 1
    // takes 100003, 100004 and 100005. The first pays 980000, which with the 20000 discount makes
    // up the full 1000000; the other two pay half.
    db->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1), "
        "s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 2) "
        "INSERT INTO APInvChq (APInvoiceID, ChequeID, Seq, PaymentAmount) "
        "SELECT 100000 + i * 3 + j, i, j + 1, CASE WHEN j = 0 THEN 980000 ELSE 500000 END"
        " FROM n, s")
                 .arg(count));
    // ChequeAmount is the sum of the allocations, 980000 + 2 * 500000 = 1980000, and 2026-03-15
    // falls before the discount date of 2026-03-20. The cheques have numbers from the start
    // because the run is over numbered cheques.
    db->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
        "INSERT INTO APCheq (ChequeID, ChequeNo, VendorID, BankID, GLYear, GLPeriod, ChequeDate,"
        " ChequeAmount, Reconciled, Posted, Void) SELECT i, 500000 + i, 2 + i % 100, 1, 2026,"
        " 3, '2026-03-15', 1980000, 0, 0, 0 FROM n")
                 .arg(count));
    // The high-water mark does not fall when memory is freed, so peakMB includes the making of the
    // company. This reading shows how much was there before the run.
    const double peakBefore = peakMegabytes();
    int posted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the company back to its unposted state, so that every iteration posts the same
        // 20,000 cheques. The id limits leave the list's cheques and vendor 1's invoices alone.
        for (const char *sql : { "UPDATE APCheq SET Posted = 0 WHERE ChequeID < 1000000",
                 "UPDATE APInv SET PaidAmount = 0, DiscountTaken = 0, Owing = 1000000"
                 " WHERE APInvoiceID >= 100000",
                 "DELETE FROM JV", "DELETE FROM JVDet", "DELETE FROM JVCtl",
                 "DELETE FROM VBalance" })
            db->exec(QString::fromLatin1(sql));
        state.ResumeTiming();
        posted = payables::postNumberedCheques(*db).posted;
    }
    state.counters["cheques"] = posted;
    // The rate divides by CPU time, as UseRealTime is not set: 20,000 cheques in one iteration of
    // 8 s show as 2,500.
    state.counters["chequesPerSecond"] = benchmark::Counter(
        double(posted) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakBeforeMB"] = peakBefore;
    state.counters["peakMB"] = peakMegabytes();
}
// A fixed count of one spares the trial calls, each of which would make this large company again.
BENCHMARK(BM_Posting)->Unit(benchmark::kMillisecond)->Iterations(1);

// Both print cases call this on the shared company, possibly several times, so it first deletes
// its own id range, which lies above the list's last cheque, 1099999.
void printCompany(store::Database &db)
{
    db.exec("DELETE FROM APInvChq WHERE ChequeID BETWEEN 2000000 AND 2000999");
    db.exec("DELETE FROM APCheq WHERE ChequeID BETWEEN 2000000 AND 2000999");
    // ChequeNo is left out, so the cheques start without a number. 3 * 10000 matches the three
    // allocations inserted next: cheque 2000001 gets invoices 3, 4 and 5.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
            "INSERT INTO APCheq (ChequeID, VendorID, BankID, GLYear, GLPeriod, ChequeDate,"
            " ChequeAmount, Reconciled, Posted, Void) SELECT 2000000 + i, 2 + i % 100, 1, 2026,"
            " 3, '2026-03-15', 3 * 10000, 0, 0, 0 FROM n");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999), "
            "s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 2) "
            "INSERT INTO APInvChq (APInvoiceID, ChequeID, Seq, PaymentAmount) "
            "SELECT i * 3 + j, 2000000 + i, j + 1, 10000 FROM n, s");
}

void BM_PrintRun(benchmark::State &state)
{
    store::Database &db = *company().db;
    printCompany(db);
    std::vector<qint64> numbered;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second iteration would meet cheques already numbered by the first.
        db.exec("UPDATE APCheq SET ChequeNo = NULL WHERE ChequeID BETWEEN 2000000 AND 2000999");
        state.ResumeTiming();
        report::PreparedReport pages;
        numbered = payables::numberChequesForPrint(db, 1, 700000, pages).numbered;
    }
    state.counters["cheques"] = double(numbered.size());
}
BENCHMARK(BM_PrintRun)->Unit(benchmark::kMillisecond);

void BM_TakeBack(benchmark::State &state)
{
    store::Database &db = *company().db;
    printCompany(db);
    for (auto _ : state) {
        state.PauseTiming();
        report::PreparedReport pages;
        // Numbering is only preparation here and stays untimed. Taking the numbers back readies
        // the cheques for the next iteration, so no UPDATE is needed as in BM_PrintRun.
        const std::vector<qint64> numbered
            = payables::numberChequesForPrint(db, 1, 700000, pages).numbered;
        state.ResumeTiming();
        payables::takeBackChequeNumbers(db, numbered);
    }
}
BENCHMARK(BM_TakeBack)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
    // before that. A platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        std::fprintf(stderr,
            "usage: payables_cheques_bench [--benchmark_filter=REGEX] [--benchmark_OPTION=VALUE "
            "...]\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
