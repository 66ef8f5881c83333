// The retail invoice posting and printing. Posting: printed retail invoices of five lines (three
// stocked, two service; taxes G at 6 % and P at 10 % on every invoice, one buyer in four on a
// foreign currency) through the posting run the dialog uses. Goal: 2,000 invoices a second or
// more, and a peak resident size under 100 MB. Printing: 1,000 unprinted retail invoices of five
// lines read, laid out as TrptARInvoicePOS and every page prepared, as the printing dialog does
// before it prints. Goal: under 2 s.
//
// VELMORA_BENCH_INVOICES: how many invoices to post (20000 when unset).
#include "retail/RetailInvoiceReport.h"
#include "retail/RetailPosting.h"
#include "store/Company.h"
#include "store/Database.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

int invoiceCount()
{
    const QByteArray given = qgetenv("VELMORA_BENCH_INVOICES");
    if (given.isEmpty())
        return 20000;
    bool ok = false;
    const int count = given.toInt(&ok);
    if (!ok || count <= 0) {
        std::fprintf(stderr,
            "retail_posting_bench: VELMORA_BENCH_INVOICES must be a positive"
            " whole number\n");
        std::exit(2);
    }
    return count;
}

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

// `count` retail invoices of five lines, printed or not.
store::DatabasePtr retailCompany(const QString &dir, int count, bool printed)
{
    store::createCompanyTables(dir);
    store::DatabasePtr d = store::Database::open(dir);
    d->exec("INSERT INTO Company (CompanyNo, CompanyName, AddressLine1, Phone, TaxNo,"
            " ARInvoiceAustralia, ARInvoiceMessage) VALUES (1, '华信贸易有限公司',"
            " '北京市海淀区中关村大街1号', '010-12345678', 'TX-889', 1, '谢谢惠顾')");
    d->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
            " GainLossExchangeGLAccntID, APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
            " ARDiscGLAccountID) VALUES (1, '人民币', 1, 79, 21, 21, 11, 49),"
            " (2, '美元', 2.5, 79, 21, 21, 12, 49)");
    d->exec("INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription, TaxGLAccountID)"
            " VALUES (1, '销售税', 6, 'G', '销售税', 23), (2, '地方税', 10, 'P', '地方税', 24)");
    d->exec("INSERT INTO ItemType (ItemTypeID, TypeName, Inventory, CostingMethod)"
            " VALUES (0, '平均', 1, 1), (1, '服务', 0, 1)");
    d->exec("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '总门市')");
    d->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
        "INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, COGSGLAccountID,"
        " InventoryGLAccountID, WgtAvgCost, StandardCost, ItemTypeID) "
        "SELECT i, 'I' || i, '商品' || i, 40 + i % 3, 50, 14, 1250 + i * 100, 30000, i % 2 "
        "FROM n"));
    d->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, AddressLine1, City, Country, CurrencyID,"
        " TaxNo) SELECT i, 'B' || i, '顾客' || i, '人民路' || i || '号', '杭州', '中国',"
        " CASE WHEN i % 4 = 3 THEN 2 ELSE 1 END, CASE WHEN i % 2 = 0 THEN 'T' || i END FROM n"));
    // Five lines at whole prices: items (i * 7 + j * 13) % 300 (stocked when even), the first
    // three taxed G and P, the last two G only.
    d->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1),"
        " s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 4) "
        "INSERT INTO ARInvDetPOS (ARInvoicePOSID, Seq, ItemID, Quantity, UnitPrice, TaxCodes) "
        "SELECT i, j + 1, (i * 7 + j * 13) % 300, 1 + (i + j) % 7, (100 + j * 100 + i % 50 * 100)"
        " * 100, CASE WHEN j < 3 THEN 'GP' ELSE 'G' END FROM n, s")
                .arg(count));
    // The buckets: G on every line, P on the first three; the amount is the lines and both taxes
    // (whole prices make whole-cent taxes).
    d->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
        "INSERT INTO ARInvPOS (ARInvoicePOSID, InvoiceNo, BuyerID, WarehouseID, InvoiceDate,"
        " GLYear, GLPeriod, Printed, Posted, Tax1ID, Tax2ID, Tax1Code, Tax2Code, Tax1Rate,"
        " Tax2Rate, TaxableAmtCode1, TaxableAmount1, TaxableAmtCode2, TaxableAmount2,"
        " InvoiceAmount, NetDays) "
        "SELECT i, 'R' || i, i % 1000, 1, '2026-03-01', 2026, 1 + i % 12, %2, 0, 1, 2, 'G', 'P',"
        " 6, 10, 'G', t.g, 'P', t.p, t.g + t.g * 6 / 100 + t.p * 10 / 100, 30 FROM n,"
        " (SELECT ARInvoicePOSID AS k, CAST(sum(Quantity * UnitPrice) AS INTEGER) AS g,"
        " CAST(sum(CASE WHEN Seq <= 3 THEN Quantity * UnitPrice ELSE 0 END) AS INTEGER) AS p"
        " FROM ARInvDetPOS GROUP BY ARInvoicePOSID) t WHERE t.k = n.i")
                .arg(count)
                .arg(printed ? 1 : 0));
    return d;
}

void BM_RetailInvoicePosting(benchmark::State &state)
{
    const int count = invoiceCount();
    QTemporaryDir dir;
    const store::DatabasePtr db = retailCompany(dir.path(), count, true);
    const double peakBefore = peakMegabytes();
    int posted = 0;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *sql : { "UPDATE ARInvPOS SET Posted = 0", "DELETE FROM JV",
                 "DELETE FROM JVDet", "DELETE FROM JVCtl", "DELETE FROM BBalance",
                 "DELETE FROM IHist", "DELETE FROM IBalance" })
            db->exec(QString::fromLatin1(sql));
        state.ResumeTiming();
        const core::PostingResult r = retail::postPrintedRetailInvoices(*db, QDate(2026, 3, 31));
        if (r.error) {
            state.SkipWithError(qPrintable(r.error->text()));
            return;
        }
        posted = r.posted;
        refused = int(r.refused.size());
    }
    if (refused != 0)
        state.SkipWithError("invoices were refused");
    state.counters["invoices"] = posted;
    state.counters["invoicesPerSecond"] = benchmark::Counter(
        double(posted) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakMB"] = peakMegabytes();
    state.counters["peakBeforeMB"] = peakBefore;
}
BENCHMARK(BM_RetailInvoicePosting)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RetailInvoicePrintPrepare(benchmark::State &state)
{
    constexpr int invoices = 1000;
    QTemporaryDir dir;
    const store::DatabasePtr db = retailCompany(dir.path(), invoices, false);
    std::vector<qint64> keys;
    for (int i = 0; i < invoices; ++i)
        keys.push_back(i);
    int pages = 0;
    for (auto _ : state) {
        retail::TrptARInvoicePOS report(db, keys);
        pages = report.prepare().pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_RetailInvoicePrintPrepare)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
