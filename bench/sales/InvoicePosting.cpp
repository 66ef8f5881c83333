// Posting printed sales invoices of five lines each (stocked lines of both costing methods, a
// service line, one customer in four on a foreign currency, one invoice in five taxed) through
// the posting run the dialog uses, in its batches. Goal: 2,000 invoices a second or more, and a
// peak resident size under 100 MB whatever the count. peakBeforeMB is what making the company
// took; what the run adds beyond it is mostly the store's page cache filling up to its bound.
//
// VELMORA_BENCH_INVOICES: how many invoices (20000 when unset); a positive whole number.
// VELMORA_BENCH_COMPANY: an existing, empty directory to make the company in (a temporary one when
// unset). A bad value stops the program with a one-line error.
#include "sales/ARInvoicePosting.h"
#include "store/Company.h"
#include "store/Database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void stop(const QString &why)
{
    std::fprintf(stderr, "sales_bench: %s\n", qPrintable(why));
    std::exit(2);
}

int invoiceCount()
{
    const QByteArray given = qgetenv("VELMORA_BENCH_INVOICES");
    if (given.isEmpty())
        return 20000;
    bool ok = false;
    const int count = given.toInt(&ok);
    if (!ok || count <= 0)
        stop(QStringLiteral("VELMORA_BENCH_INVOICES must be a positive whole number, not '%1'")
                 .arg(QString::fromLocal8Bit(given)));
    return count;
}

QString companyDirectory()
{
    static QTemporaryDir scratch;
    const QString given = QString::fromLocal8Bit(qgetenv("VELMORA_BENCH_COMPANY"));
    if (given.isEmpty())
        return scratch.path();
    const QDir dir(given);
    if (!dir.exists())
        stop(QStringLiteral("company directory '%1' not found").arg(given));
    if (!dir.isEmpty())
        stop(QStringLiteral("company directory '%1' is not empty").arg(given));
    return given;
}

// The largest resident size of the process so far, in MB (Linux's VmHWM).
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

const store::DatabasePtr &company(int count)
{
    static const store::DatabasePtr db = [count] {
        const QString dir = companyDirectory();
        store::createCompanyTables(dir);
        store::DatabasePtr d = store::Database::open(dir);
        d->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                " GainLossExchangeGLAccntID, APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
                " ARDiscGLAccountID, DfltWriteOffGLAccountID) VALUES (1, '人民币', 1, 79, 21, 21,"
                " 11, 49, 48), (2, '美元', 2.5, 79, 21, 21, 12, 49, 48)");
        d->exec("INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription, TaxGLAccountID)"
                " VALUES (1, '增值税', 17, 'V', 'VAT', 23)");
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
        // Five lines: quantity 1 + (i + j) % 7 at a whole price of 1 + j + i % 50; the amount is
        // their sum, with 17 % of it (whole cents) on every fifth invoice.
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1),"
            " s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 4) "
            "INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity, UnitPrice) "
            "SELECT i, j + 1, (i * 7 + j * 13) % 300, 1 + (i + j) % 7, (100 + j * 100 + i % 50 * "
            "100)"
            " * 100 FROM n, s")
                    .arg(count));
        d->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
            "INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, WarehouseID, InvoiceDate,"
            " GLYear, GLPeriod, Printed, Posted, TaxableAmount1, TaxableAmtCode1, Tax1ID,"
            " Tax1Code, Tax1Rate, InvoiceAmount) "
            "SELECT i, 'N' || i, i % 1000, 1, '2026-03-01', 2026, 1 + i % 12, 1, 0,"
            " t.a, 'V', CASE WHEN i % 5 = 0 THEN 1 END, CASE WHEN i % 5 = 0 THEN 'V' ELSE 'X' END,"
            " 17, t.a + CASE WHEN i % 5 = 0 THEN t.a * 17 / 100 ELSE 0 END FROM n,"
            " (SELECT ARInvoiceID AS k, CAST(sum(Quantity * UnitPrice) AS INTEGER) AS a"
            " FROM ARInvDet"
            " GROUP BY ARInvoiceID) t WHERE t.k = n.i")
                    .arg(count));
        return d;
    }();
    return db;
}

void unpost(store::Database &db)
{
    for (const char *sql :
        { "UPDATE ARInv SET Posted = 0", "DELETE FROM JV", "DELETE FROM JVDet", "DELETE FROM JVCtl",
            "DELETE FROM CBalance", "DELETE FROM IHist", "DELETE FROM IBalance" })
        db.exec(QString::fromLatin1(sql));
}

void BM_InvoicePosting(benchmark::State &state)
{
    const int count = invoiceCount();
    const store::DatabasePtr &db = company(count);
    // What making the company took, so that the run's own share shows.
    const double peakBefore = peakMegabytes();
    int posted = 0;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unpost(*db);
        state.ResumeTiming();
        const core::PostingResult r = sales::postPrintedInvoices(*db, QDate(2026, 3, 31));
        if (r.error) {
            state.SkipWithError(qPrintable(r.error->text()));
            return;
        }
        posted = r.posted;
        refused = int(r.refused.size());
    }
    if (posted + refused != count)
        state.SkipWithError("not every invoice was taken");
    if (refused != 0)
        state.SkipWithError("invoices were refused");
    state.counters["invoices"] = posted;
    state.counters["invoicesPerSecond"] = benchmark::Counter(
        double(posted) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakMB"] = peakMegabytes();
    state.counters["peakBeforeMB"] = peakBefore;
}
BENCHMARK(BM_InvoicePosting)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
