// The retail receipts (goals in brackets):
//   RetailReceiptPosting: receipts of three allocations each (one paid in full, one with a
//     discount, one with a write-off; one buyer in four on a foreign currency, so the discount
//     and the write-off are converted) posted through the run the dialog uses, in its batches
//     (2,000 receipts a second or more);
//   RetailReceiptInvoiceDropDown: the invoice drop-down of a line for a buyer with 10,000 open
//     posted retail invoices, read and made into its list (under 100 ms).
//
// VELMORA_BENCH_RECEIPTS: how many receipts (20000 when unset); a positive whole number.
#include "retail/RetailReceipts.h"
#include "sales/ReceiptInvoiceChoice.h"
#include "sales/ReceiptPosting.h"
#include "store/Company.h"
#include "store/Database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

int retailReceiptCount()
{
    const QByteArray given = qgetenv("VELMORA_BENCH_RECEIPTS");
    if (given.isEmpty())
        return 20000;
    bool ok = false;
    const int count = given.toInt(&ok);
    if (!ok || count <= 0) {
        std::fprintf(stderr,
            "retail_bench: VELMORA_BENCH_RECEIPTS must be a positive whole number, not '%s'\n",
            given.constData());
        std::exit(2);
    }
    return count;
}

// Retail invoices 3r, 3r + 1 and 3r + 2 of buyer r % 1000, each of 100.00 + (r % 50), posted and
// owing all; receipt r pays the first in full, the second less a discount of 1.00 and the third
// less a write-off of 2.00.
const store::DatabasePtr &retailReceiptCompany(int count)
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [count] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr d = store::Database::open(dir.path());
        d->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                " GainLossExchangeGLAccntID, APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
                " ARDiscGLAccountID, DfltWriteOffGLAccountID) VALUES (1, '人民币', 1, 79, 21, 21,"
                " 11, 49, 48), (2, '美元', 2.5, 79, 21, 21, 12, 49, 48)");
        d->exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID)"
                " VALUES (1, '工商银行', 101, 1), (2, '中国银行', 102, 2)");
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
            "INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, CurrencyID) "
            "SELECT i, 'B' || i, '顾客' || i, CASE WHEN i % 4 = 3 THEN 2 ELSE 1 END FROM n"));
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
            "INSERT INTO ARInvPOS (ARInvoicePOSID, InvoiceNo, BuyerID, InvoiceDate, GLYear,"
            " GLPeriod, Printed, Posted, InvoiceAmount, PaidAmount, Owing) "
            "SELECT i, 'N' || i, (i / 3) % 1000, '2026-03-01', 2026, 3, 1, 1,"
            " (100 + (i / 3) % 50) * 10000, 0, (100 + (i / 3) % 50) * 10000 FROM n")
                    .arg(3 * count));
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
            "INSERT INTO ARPmtPOS (PaymentID, ChequeNo, BuyerID, BankID, GLYear, GLPeriod,"
            " PaymentDate, ChequeAmount, Posted, Reconciled) "
            "SELECT i, 'R' || i, i % 1000, CASE WHEN i % 1000 % 4 = 3 THEN 2 ELSE 1 END, 2026, 4,"
            " '2026-04-01', 3 * (100 + i % 50) * 10000 - 30000, 0, 0 FROM n")
                    .arg(count));
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1),"
            " s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 2) "
            "INSERT INTO ARInvPmtPOS (ARInvoicePOSID, PaymentID, Seq, PaymentAmount,"
            " DiscTakenAmount, WriteOffAmount, WriteOffGLAccountID) "
            "SELECT 3 * i + j, i, j + 1, (100 + i % 50) * 10000 - j * 10000,"
            " CASE WHEN j = 1 THEN 10000 END, CASE WHEN j = 2 THEN 20000 END,"
            " CASE WHEN j = 2 THEN 48 END FROM n, s")
                    .arg(count));
        return d;
    }();
    return db;
}

void unpostRetailReceipts(store::Database &db)
{
    for (const char *sql : { "UPDATE ARPmtPOS SET Posted = 0",
             "UPDATE ARInvPOS SET PaidAmount = 0, DiscTakenAmount = NULL, WriteOffAmount = NULL,"
             " Owing = InvoiceAmount",
             "DELETE FROM JV", "DELETE FROM JVDet", "DELETE FROM JVCtl", "DELETE FROM BBalance" })
        db.exec(QString::fromLatin1(sql));
}

void BM_RetailReceiptPosting(benchmark::State &state)
{
    const int count = retailReceiptCount();
    const store::DatabasePtr &db = retailReceiptCompany(count);
    int posted = 0;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unpostRetailReceipts(*db);
        state.ResumeTiming();
        const core::PostingResult r = retail::postUnpostedRetailReceipts(*db);
        if (r.error) {
            state.SkipWithError(qPrintable(r.error->text()));
            return;
        }
        posted = r.posted;
        refused = int(r.refused.size());
    }
    if (posted != count || refused != 0)
        state.SkipWithError("not every retail receipt was posted");
    state.counters["receipts"] = posted;
    state.counters["receiptsPerSecond"] = benchmark::Counter(
        double(posted) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RetailReceiptPosting)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Buyer 0 with 10,000 open posted retail invoices among 1,000 others' 10 each, and as many
// sales invoices of customer 0, which the drop-down never offers.
const store::DatabasePtr &retailDropDownCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr d = store::Database::open(dir.path());
        const struct
        {
            const char *table, *key, *party;
        } families[] = { { "ARInvPOS", "ARInvoicePOSID", "BuyerID" },
            { "ARInv", "ARInvoiceID", "CustomerID" } };
        for (const auto &f : families) {
            d->exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                "INSERT INTO %1 (%2, InvoiceNo, %3, InvoiceDate, Posted, InvoiceAmount, Owing)"
                " SELECT i, 'N' || substr('00000' || i, -6), CASE WHEN i % 2 = 0 THEN 0 ELSE 1 + i "
                "% 1000 END,"
                " '2026-03-01', 1, 1000000,"
                " CASE WHEN i % 7 = 0 AND i % 2 = 1 THEN 0 ELSE 1000000 END FROM n")
                        .arg(QLatin1String(f.table), QLatin1String(f.key), QLatin1String(f.party)));
        }
        return d;
    }();
    return db;
}

void BM_RetailReceiptInvoiceDropDown(benchmark::State &state)
{
    const store::DatabasePtr &db = retailDropDownCompany();
    std::size_t offered = 0;
    for (auto _ : state) {
        sales::TfrmReceiptInvoices list(
            sales::offeredInvoices(*db, retail::retailReceipts(), 0, std::nullopt, true), 5000);
        offered = list.invoices().size();
        benchmark::DoNotOptimize(list.chosen());
    }
    if (offered != 10000)
        state.SkipWithError("the buyer's 10,000 retail invoices were not all offered");
    state.counters["offered"] = double(offered);
}
BENCHMARK(BM_RetailReceiptInvoiceDropDown)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
