// Receipts of three allocations each (one paid in full, one with a discount, one with a
// write-off; one customer in four on a foreign currency, so discount and write-off are
// converted) posted through the posting run the dialog uses, in its batches. Goal: 2,000
// receipts a second or more and a peak resident size under 100 MB whatever the count.
// And the invoice drop-down of a receipt's line for a customer with 10,000 open invoices: the
// offered invoices read and the list made. Goal: under 100 ms.
//
// VELMORA_BENCH_RECEIPTS: how many receipts (20000 when unset); a positive whole number.
#include "sales/ReceiptPosting.h"
#include "sales/ReceiptInvoiceChoice.h"
#include "store/Company.h"
#include "store/Database.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

int receiptBenchCount()
{
    const QByteArray given = qgetenv("VELMORA_BENCH_RECEIPTS");
    if (given.isEmpty())
        return 20000;
    bool ok = false;
    const int count = given.toInt(&ok);
    if (!ok || count <= 0) {
        std::fprintf(stderr,
            "sales_bench: VELMORA_BENCH_RECEIPTS must be a positive whole number, not '%s'\n",
            given.constData());
        std::exit(2);
    }
    return count;
}

double receiptPeakMegabytes()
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

// Invoices 3r, 3r + 1 and 3r + 2 of customer r % 1000, each of 100.00 + (r % 50), posted and
// owing all; receipt r pays the first in full, the second less a discount of 1.00 and the third
// less a write-off of 2.00.
const store::DatabasePtr &receiptCompany(int count)
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [count] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr d = store::Database::open(dir.path());
        d->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                " GainLossExchangeGLAccntID, ARGLAccountID, ARDiscGLAccountID,"
                " DfltWriteOffGLAccountID) VALUES (1, '人民币', 1, 79, 11, 49, 48),"
                " (2, '美元', 2.5, 79, 12, 49, 48)");
        d->exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID)"
                " VALUES (1, '工商银行', 101, 1), (2, '中国银行', 102, 2)");
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
            "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID) "
            "SELECT i, 'C' || i, '客户' || i, CASE WHEN i % 4 = 3 THEN 2 ELSE 1 END FROM n"));
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
            "INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceDate, GLYear, GLPeriod,"
            " Printed, Posted, InvoiceAmount, PaidAmount, Owing) "
            "SELECT i, 'N' || i, (i / 3) % 1000, '2026-03-01', 2026, 3, 1, 1,"
            " (100 + (i / 3) % 50) * 10000, 0, (100 + (i / 3) % 50) * 10000 FROM n")
                    .arg(3 * count));
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
            "INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, BankID, GLYear, GLPeriod,"
            " PaymentDate, ChequeAmount, Posted, Reconciled) "
            "SELECT i, 'R' || i, i % 1000, CASE WHEN i % 1000 % 4 = 3 THEN 2 ELSE 1 END, 2026, 4,"
            " '2026-04-01', 3 * (100 + i % 50) * 10000 - 30000, 0, 0 FROM n")
                    .arg(count));
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1),"
            " s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 2) "
            "INSERT INTO ARInvPmt (ARInvoiceID, PaymentID, Seq, PaymentAmount, DiscTakenAmount,"
            " WriteOffAmount, WriteOffGLAccountID) "
            "SELECT 3 * i + j, i, j + 1, (100 + i % 50) * 10000 - j * 10000,"
            " CASE WHEN j = 1 THEN 10000 END, CASE WHEN j = 2 THEN 20000 END,"
            " CASE WHEN j = 2 THEN 48 END FROM n, s")
                    .arg(count));
        return d;
    }();
    return db;
}

void unpostReceipts(store::Database &db)
{
    for (const char *sql : { "UPDATE ARPmt SET Posted = 0",
             "UPDATE ARInv SET PaidAmount = 0, DiscTakenAmount = NULL, WriteOffAmount = NULL,"
             " Owing = InvoiceAmount",
             "DELETE FROM JV", "DELETE FROM JVDet", "DELETE FROM JVCtl", "DELETE FROM CBalance" })
        db.exec(QString::fromLatin1(sql));
}

void BM_ReceiptPosting(benchmark::State &state)
{
    const int count = receiptBenchCount();
    const store::DatabasePtr &db = receiptCompany(count);
    const double peakBefore = receiptPeakMegabytes();
    int posted = 0;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unpostReceipts(*db);
        state.ResumeTiming();
        const core::PostingResult r = sales::postUnpostedReceipts(*db);
        if (r.error) {
            state.SkipWithError(qPrintable(r.error->text()));
            return;
        }
        posted = r.posted;
        refused = int(r.refused.size());
    }
    if (posted != count || refused != 0)
        state.SkipWithError("not every receipt was posted");
    state.counters["receipts"] = posted;
    state.counters["receiptsPerSecond"] = benchmark::Counter(
        double(posted) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakMB"] = receiptPeakMegabytes();
    state.counters["peakBeforeMB"] = peakBefore;
}
BENCHMARK(BM_ReceiptPosting)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Customer 0 with 10,000 open invoices among 1,000 others' 10 each.
const store::DatabasePtr &dropDownCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr d = store::Database::open(dir.path());
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
            "INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceDate, Posted,"
            " InvoiceAmount, Owing) SELECT i, printf('N%06d', i),"
            " CASE WHEN i % 2 = 0 THEN 0 ELSE 1 + i % 1000 END, '2026-03-01', 1, 1000000,"
            " CASE WHEN i % 7 = 0 AND i % 2 = 1 THEN 0 ELSE 1000000 END FROM n"));
        return d;
    }();
    return db;
}

void BM_ReceiptInvoiceDropDown(benchmark::State &state)
{
    const store::DatabasePtr &db = dropDownCompany();
    std::size_t offered = 0;
    for (auto _ : state) {
        sales::TfrmReceiptInvoices list(
            sales::offeredInvoices(*db, sales::customerReceipts(), 0, std::nullopt), 5000);
        offered = list.invoices().size();
        benchmark::DoNotOptimize(list.chosen());
    }
    if (offered != 10000)
        state.SkipWithError("the customer's 10,000 invoices were not all offered");
    state.counters["offered"] = double(offered);
}
BENCHMARK(BM_ReceiptInvoiceDropDown)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
