// Table store benchmarks, run by hand: build/bench/store_bench
//
//   AppendTable vs AppendRaw: 100,000 rows in one transaction through
//     store::Table and through a bare prepared INSERT (goal: within 2x);
//     AppendTableAutoInc the same into a table with an AutoInc key.
//   OpenIndexLast: open a 100,000-row table in a secondary index order and go
//     to its last row (goal: under 50 ms).
//   WalkAll: every row of the 100,000 through next(); reports the process's
//     peak memory (goal: under 100 MB).
//   MasterDetailScroll: scroll 10,000 invoices with their lines following.
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int bigRows = 100000;
constexpr int masters = 10000;

double peakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes on Linux
}

store::DatabasePtr freshCompany(QTemporaryDir &dir)
{
    store::createCompanyTables(dir.path());
    return store::Database::open(dir.path());
}

QString lineText(int i)
{
    return QStringLiteral("商品 %1 号").arg(i % 997);
}

void appendLines(store::Database &db, int rows, int linesPerInvoice)
{
    store::Table t(db.shared_from_this(), "ARInvDet");
    t.open();
    store::Field *invoice = t.fieldByName("ARInvoiceID");
    store::Field *seq = t.fieldByName("Seq");
    store::Field *qty = t.fieldByName("Quantity");
    store::Field *item = t.fieldByName("ItemID");
    store::Field *price = t.fieldByName("UnitPrice");
    store::Field *desc = t.fieldByName("ItemOvDesc");
    store::Transaction tx(db);
    for (int i = 0; i < rows; ++i) {
        t.append();
        invoice->setAsInteger(i / linesPerInvoice);
        seq->setAsInteger(i % linesPerInvoice + 1);
        qty->setAsFloat(1 + i % 7);
        item->setAsInteger((i * 7919) % 5000);
        price->setAsMoney(Money::fromRaw(10000 + i % 100000));
        desc->setAsString(lineText(i));
        t.post();
    }
    tx.commit();
}

void appendRaw(store::Database &db, int rows)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db.handle(),
                       "INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity, ItemID, UnitPrice, "
                       "ItemOvDesc) VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_int64(st, 1, i / 10);
        sqlite3_bind_int64(st, 2, i % 10 + 1);
        sqlite3_bind_double(st, 3, 1 + i % 7);
        sqlite3_bind_int64(st, 4, (i * 7919) % 5000);
        sqlite3_bind_int64(st, 5, 10000 + i % 100000);
        const QByteArray text = lineText(i).toUtf8();
        sqlite3_bind_text(st, 6, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
}

void BM_AppendTable(benchmark::State &state)
{
    QTemporaryDir dir;
    store::DatabasePtr db = freshCompany(dir);
    for (auto _ : state) {
        appendLines(*db, bigRows, 10);
        state.PauseTiming();
        db->exec("DELETE FROM ARInvDet");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bigRows);
}
BENCHMARK(BM_AppendTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AppendRaw(benchmark::State &state)
{
    QTemporaryDir dir;
    store::DatabasePtr db = freshCompany(dir);
    for (auto _ : state) {
        appendRaw(*db, bigRows);
        state.PauseTiming();
        db->exec("DELETE FROM ARInvDet");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bigRows);
}
BENCHMARK(BM_AppendRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same through a table with an AutoInc key, which takes its counter in a
// savepoint per row.
void BM_AppendTableAutoInc(benchmark::State &state)
{
    QTemporaryDir dir;
    store::DatabasePtr db = freshCompany(dir);
    for (auto _ : state) {
        store::Table t(db, "GLHist");
        t.open();
        store::Transaction tx(*db);
        for (int i = 0; i < bigRows; ++i) {
            t.append();
            t.fieldByName("GLAccountID")->setAsInteger(i % 500);
            t.fieldByName("GLYear")->setAsInteger(2024);
            t.fieldByName("GLPeriod")->setAsInteger(i % 12 + 1);
            t.fieldByName("JVNumber")->setAsInteger(1001 + i / 4);
            t.fieldByName("TransDate")->setAsDate(QDate(2024, i % 12 + 1, 1 + i % 28));
            t.fieldByName("Amount")->setAsMoney(Money::fromRaw(i * 100));
            t.post();
        }
        tx.commit();
        state.PauseTiming();
        db->exec("DELETE FROM GLHist");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bigRows);
}
BENCHMARK(BM_AppendTableAutoInc)->Unit(benchmark::kMillisecond)->Iterations(3);

// One company with 100,000 lines over 10,000 invoices, made once.
store::DatabasePtr bigCompany()
{
    static QTemporaryDir dir;
    static store::DatabasePtr db = [] {
        store::DatabasePtr d = freshCompany(dir);
        appendRaw(*d, bigRows);
        store::Transaction tx(*d);
        for (int i = 0; i < masters; ++i) {
            d->exec("INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, InvoiceDate) "
                    "VALUES (?, ?, ?, ?)",
                    {i, i % 300, QString::number(10001 + i),
                     QDate(2024, 1, 1).addDays(i % 365).toString(Qt::ISODate)});
        }
        tx.commit();
        return d;
    }();
    return db;
}

void BM_OpenIndexLast(benchmark::State &state)
{
    store::DatabasePtr db = bigCompany();
    for (auto _ : state) {
        store::Table t(db, "ARInvDet");
        t.setIndexName("ItemID");
        t.open();
        t.last();
        benchmark::DoNotOptimize(t.fieldByName("ItemID")->asInteger());
    }
}
BENCHMARK(BM_OpenIndexLast)->Unit(benchmark::kMillisecond);

void BM_RecordCount(benchmark::State &state)
{
    store::DatabasePtr db = bigCompany();
    store::Table t(db, "ARInvDet");
    t.open();
    for (auto _ : state) {
        t.refresh();
        benchmark::DoNotOptimize(t.recordCount());
    }
}
BENCHMARK(BM_RecordCount)->Unit(benchmark::kMillisecond);

void BM_WalkAll(benchmark::State &state)
{
    store::DatabasePtr db = bigCompany();
    qint64 rows = 0;
    for (auto _ : state) {
        store::Table t(db, "ARInvDet");
        t.setIndexName("ItemID");
        t.open();
        Money total;
        for (t.first(); !t.eof(); t.next()) {
            total += t.fieldByName("UnitPrice")->asMoney();
            benchmark::DoNotOptimize(t.fieldByName("ItemOvDesc")->asString());
            ++rows;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(rows);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_WalkAll)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MasterDetailScroll(benchmark::State &state)
{
    store::DatabasePtr db = bigCompany();
    qint64 lines = 0;
    for (auto _ : state) {
        store::Table inv(db, "ARInv");
        store::Table det(db, "ARInvDet");
        det.setMasterSource(&inv, "ARInvoiceID", "ARInvoiceID");
        inv.open();
        det.open();
        for (inv.first(); !inv.eof(); inv.next()) {
            for (det.first(); !det.eof(); det.next())
                ++lines;
        }
    }
    state.SetItemsProcessed(state.iterations() * masters);
    state.counters["lines"] = double(lines) / double(state.iterations());
}
BENCHMARK(BM_MasterDetailScroll)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
