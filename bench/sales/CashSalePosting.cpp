// Posting printed cash sales of five lines each (stocked lines of both costing methods, a service
// line, one customer in four on a foreign currency with a bank of that currency, one sale in
// three discounted to a whole unit, one in five discounted before its lines with the cents kept)
// through the posting run the dialog uses, in its batches. Goal: 2,000 cash sales a second or
// more, and a peak resident size under 100 MB whatever the count.
//
// VELMORA_BENCH_CASH_SALES: how many cash sales (20000 when unset); a positive whole number. The
// company is made in a temporary directory.
#include "sales/CashSalePosting.h"
#include "store/Company.h"
#include "store/Database.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

int cashSaleCount()
{
    const QByteArray given = qgetenv("VELMORA_BENCH_CASH_SALES");
    if (given.isEmpty())
        return 20000;
    bool ok = false;
    const int count = given.toInt(&ok);
    if (!ok || count <= 0) {
        std::fprintf(stderr,
            "sales_bench: VELMORA_BENCH_CASH_SALES must be a positive whole number, not '%s'\n",
            given.constData());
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

const store::DatabasePtr &cashCompany(int count)
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [count] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr d = store::Database::open(dir.path());
        d->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                " GainLossExchangeGLAccntID, APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
                " ARDiscGLAccountID) VALUES (1, '人民币', 1, 79, 21, 21, 11, 49),"
                " (2, '美元', 2.5, 79, 21, 21, 12, 49)");
        d->exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID) VALUES"
                " (1, '工商银行', 10, 1), (2, '美元户', 13, 2)");
        d->exec("INSERT INTO ItemType (ItemTypeID, TypeName, Inventory, CostingMethod)"
                " VALUES (0, '平均', 1, 1), (1, '标准', 1, 2), (2, '服务', 0, 1)");
        d->exec("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '总仓')");
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
            "INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, COGSGLAccountID,"
            " InventoryGLAccountID, WgtAvgCost, StandardCost, ItemTypeID) "
            "SELECT i, 'I' || i, '商品' || i, 40 + i % 3, 50, 14, 1250 + i * 100, 30000, i % 3 "
            "FROM n"));
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
            "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID) "
            "SELECT i, 'C' || i, '客户' || i, CASE WHEN i % 4 = 3 THEN 2 ELSE 1 END FROM n"));
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1),"
            " s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 4) "
            "INSERT INTO ARInvDetPAY (ARInvoicePAYID, Seq, ItemID, Quantity, UnitPrice) "
            "SELECT i, j + 1, (i * 7 + j * 13) % 300, 1 + (i + j) % 7,"
            " (100 + j * 100 + i % 50 * 100) * 100 + 3700 FROM n, s")
                    .arg(count));
        // The due amount: 9 tenths rounded to a whole unit on every third sale, 8.5 tenths with
        // its cents kept on every fifth, the amount itself on the others.
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
            "INSERT INTO ARInvPAY (ARInvoicePAYID, InvoiceNo, CustomerID, WarehouseID,"
            " InvoiceDate, GLYear, GLPeriod, Printed, Posted, BankID, InvoiceAmount,"
            " DiscPCDaZhe, DiscAmountDaZhe) "
            "SELECT i, 'X' || i, i % 1000, 1, '2026-03-01', 2026, 1 + i % 12, 1, 0,"
            " CASE WHEN i % 1000 % 4 = 3 THEN 2 ELSE 1 END, t.a,"
            " CASE WHEN i % 3 = 0 THEN 9 WHEN i % 5 = 0 THEN 8.5 END,"
            " CASE WHEN i % 3 = 0 THEN CAST(round(t.a * 0.9 / 10000.0) AS INTEGER) * 10000"
            " WHEN i % 5 = 0 THEN t.a * 85 / 100 ELSE t.a END FROM n,"
            " (SELECT ARInvoicePAYID AS k, CAST(sum(round(Quantity * UnitPrice / 100.0) * 100)"
            " AS INTEGER) AS a FROM ARInvDetPAY GROUP BY ARInvoicePAYID) t WHERE t.k = n.i")
                    .arg(count));
        return d;
    }();
    return db;
}

void unpostCashSales(store::Database &db)
{
    for (const char *sql :
        { "UPDATE ARInvPAY SET Posted = 0", "DELETE FROM JV", "DELETE FROM JVDet",
            "DELETE FROM JVCtl", "DELETE FROM IHist", "DELETE FROM IBalance" })
        db.exec(QString::fromLatin1(sql));
}

void BM_CashSalePosting(benchmark::State &state)
{
    const int count = cashSaleCount();
    const store::DatabasePtr &db = cashCompany(count);
    const double peakBefore = peakMegabytes();
    int posted = 0;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unpostCashSales(*db);
        state.ResumeTiming();
        const core::PostingResult r
            = sales::postPrintedCashSales(*db, sales::cashSaleTables(), QDate(2026, 3, 31));
        if (r.error) {
            state.SkipWithError(qPrintable(r.error->text()));
            return;
        }
        posted = r.posted;
        refused = int(r.refused.size());
    }
    if (posted + refused != count)
        state.SkipWithError("not every cash sale was taken");
    if (refused != 0)
        state.SkipWithError("cash sales were refused");
    state.counters["cashSales"] = posted;
    state.counters["cashSalesPerSecond"] = benchmark::Counter(
        double(posted) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakMB"] = peakMegabytes();
    state.counters["peakBeforeMB"] = peakBefore;
}
BENCHMARK(BM_CashSalePosting)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
