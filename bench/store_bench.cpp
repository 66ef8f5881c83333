// Table store benchmarks, run by hand: build/bench/store_bench
//
//   AppendTable vs AppendRaw: 100,000 rows in one transaction through
//     store::Table and through a bare prepared INSERT (goal: within 2x);
//     AppendTableAutoInc the same into a table with an AutoInc key.
//   OpenIndexLast: open a 100,000-row table in a secondary index order and go
//     to its last row (goal: under 50 ms).
//   WalkAll: every row of the 100,000 through next(); reports the process's
//     peak memory (goal: under 100 MB).
//   MasterDetailScroll: scroll 10,000 invoices with their lines following;
//     MasterDetailRaw the same reads with bare prepared statements (goal:
//     within 2x).
//   ListLast, ListPages, ListFind, ListJumpNearEnd at 10,000, 100,000 and
//     1,000,000 rows, in a secondary index order: open at the last row, a
//     page back and forth, find a row by key, jump near the end; each reports
//     the engine's steps per iteration (rows stepped over; goal: the same at
//     every size, under 5 ms at 1,000,000).
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// Measures the table store against bare SQLite and against growing list sizes. The append
// benchmarks each fill a temporary company of their own and empty it off the clock between passes.
// The reading benchmarks share bigCompany, and the list benchmarks share one longList per size;
// both are built on first use, before the timed loop, and must only be read, since later
// benchmarks rely on their contents. Each raw variant does the same work as its store::Table
// partner, so a change to one side of a pair has to be made to the other.
constexpr int bigRows = 100000;
constexpr int masters = 10000;

// The figure is the highest the whole process has reached so far, not the use of one benchmark.
// Whatever ran earlier counts too, so WalkAll needs to run alone for a figure of its own.
double peakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes on Linux
}

// The caller keeps dir, which must outlive the returned database because its destructor removes
// the folder.
store::DatabasePtr freshCompany(QTemporaryDir &dir)
{
    store::createCompanyTables(dir.path());
    return store::Database::open(dir.path());
}

// Both append paths take their text from here, so building it costs them the same. There are 997
// different texts; i = 1000 gives the one for 3.
QString lineText(int i)
{
    return QStringLiteral("商品 %1 号").arg(i % 997);
}

void appendLines(store::Database &db, int rows, int linesPerInvoice)
{
    store::Table t(db.shared_from_this(), "ARInvDet");
    t.open();
    // The fields are looked up once and reused for every row, which keeps the search by name out
    // of the per-row cost.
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
        // The product is an int: it peaks at 791,892,081 for 100,000 rows and would overflow from
        // i = 271,182 on.
        item->setAsInteger((i * 7919) % 5000);
        price->setAsMoney(Money::fromRaw(10000 + i % 100000));
        desc->setAsString(lineText(i));
        t.post();
    }
    tx.commit();
}

// The baseline for appendLines, and also what fills bigCompany. Its formulas repeat those of
// appendLines with 10 lines per invoice, so the two write equal rows.
void appendRaw(store::Database &db, int rows)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db.handle(),
        "INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity, ItemID, UnitPrice, "
        "ItemOvDesc) VALUES (?, ?, ?, ?, ?, ?)",
        -1, &st, nullptr);
    // Without an explicit transaction SQLite would commit every INSERT by itself, and the commits
    // would swamp what is being compared.
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_int64(st, 1, i / 10);
        sqlite3_bind_int64(st, 2, i % 10 + 1);
        sqlite3_bind_double(st, 3, 1 + i % 7);
        sqlite3_bind_int64(st, 4, (i * 7919) % 5000);
        sqlite3_bind_int64(st, 5, 10000 + i % 100000);
        const QByteArray text = lineText(i).toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, as text is gone at the end of this pass
        // while the binding stays on the statement.
        sqlite3_bind_text(st, 6, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A stepped statement must be reset before it can be bound again. The old bindings survive
        // the reset, but all six are overwritten for the next row.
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
        // Emptying the table off the clock makes every pass append to an empty table instead of a
        // growing one.
        state.PauseTiming();
        db->exec("DELETE FROM ARInvDet");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bigRows);
}
BENCHMARK(BM_AppendTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// Built like BM_AppendTable around the other fill routine, so the gap between the two is the cost
// of the table layer.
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
            // Unlike in appendLines, the fields are found by name again for every row, so that
            // search is part of this time.
            t.fieldByName("GLAccountID")->setAsInteger(i % 500);
            t.fieldByName("GLYear")->setAsInteger(2024);
            t.fieldByName("GLPeriod")->setAsInteger(i % 12 + 1);
            t.fieldByName("JVNumber")->setAsInteger(1001 + i / 4);
            // The day stays between 1 and 28, so the date is valid in every month, February
            // included: i = 29 gives 2 June.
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
    // Declared before db so the folder is removed only after the database has been released.
    static QTemporaryDir dir;
    static store::DatabasePtr db = [] {
        store::DatabasePtr d = freshCompany(dir);
        // appendRaw issues its own BEGIN and COMMIT, and SQLite does not nest BEGIN, so it has to
        // finish before tx starts.
        appendRaw(*d, bigRows);
        store::Transaction tx(*d);
        // Ids 0 to 9,999 match the i / 10 that appendRaw stored, which gives every invoice exactly
        // ten lines.
        for (int i = 0; i < masters; ++i) {
            d->exec("INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, InvoiceDate) "
                    "VALUES (?, ?, ?, ?)",
                { i, i % 300, QString::number(10001 + i),
                    QDate(2024, 1, 1).addDays(i % 365).toString(Qt::ISODate) });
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
        // The order is chosen before open(), so the table opens in it and last() means the highest
        // ItemID.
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
        // The refresh is part of the measured time: each iteration counts on a table just
        // refreshed, not on one left as the previous count had it.
        t.refresh();
        benchmark::DoNotOptimize(t.recordCount());
    }
}
BENCHMARK(BM_RecordCount)->Unit(benchmark::kMillisecond);

void BM_WalkAll(benchmark::State &state)
{
    store::DatabasePtr db = bigCompany();
    // Adds up over all iterations, so it goes to SetItemsProcessed as it stands, without
    // multiplying by the iteration count.
    qint64 rows = 0;
    for (auto _ : state) {
        store::Table t(db, "ARInvDet");
        t.setIndexName("ItemID");
        t.open();
        Money total;
        for (t.first(); !t.eof(); t.next()) {
            // The sum and the text are handed to DoNotOptimize so that the compiler cannot drop
            // the field reads.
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
        // Ties the lines to the current invoice, so inv.next() alone changes what det walks. The
        // items reported are invoices, and the lines counter should come to 100,000 per iteration,
        // as in the raw variant.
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

void BM_MasterDetailRaw(benchmark::State &state)
{
    store::DatabasePtr db = bigCompany();
    qint64 lines = 0;
    sqlite3_stmt *inv = nullptr;
    sqlite3_stmt *det = nullptr;
    sqlite3_prepare_v2(
        db->handle(), "SELECT rowid, * FROM ARInv ORDER BY ARInvoiceID", -1, &inv, nullptr);
    // An invoice has ten lines here, so LIMIT 64 cuts nothing off; with more than 64 lines the raw
    // side would read fewer rows than the table side.
    sqlite3_prepare_v2(db->handle(),
        "SELECT rowid, * FROM ARInvDet WHERE ARInvoiceID = ? ORDER BY "
        "ARInvoiceID, Seq LIMIT 64",
        -1, &det, nullptr);
    for (auto _ : state) {
        while (sqlite3_step(inv) == SQLITE_ROW) {
            // Column 0 is the rowid selected in front of the star, so column 1 is the first column
            // of ARInv, used here as the invoice id.
            sqlite3_bind_int64(det, 1, sqlite3_column_int64(inv, 1));
            while (sqlite3_step(det) == SQLITE_ROW) {
                // Every column is fetched, so the baseline also pays for getting the values out
                // and not just for stepping.
                for (int c = 0; c < sqlite3_column_count(det); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(det, c));
                ++lines;
            }
            // SQLite refuses new bindings on a statement that has run and not been reset, so this
            // must come before the next invoice is bound.
            sqlite3_reset(det);
        }
        sqlite3_reset(inv);
    }
    sqlite3_finalize(inv);
    sqlite3_finalize(det);
    state.SetItemsProcessed(state.iterations() * masters);
    state.counters["lines"] = double(lines) / double(state.iterations());
}
BENCHMARK(BM_MasterDetailRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

// Long lists: JV with `rows` vouchers, JVNumber a permutation of them, made
// once per size with plain SQL.
store::DatabasePtr longList(int rows)
{
    // Keeps each size for the rest of the process. In a pair, second is destroyed before first, so
    // the database goes before its folder.
    static std::map<int, std::pair<std::unique_ptr<QTemporaryDir>, store::DatabasePtr>> made;
    auto &slot = made[rows];
    if (!slot.second) {
        slot.first = std::make_unique<QTemporaryDir>();
        slot.second = freshCompany(*slot.first);
        store::Transaction tx(*slot.second);
        // 1000003 is prime, so the numbers stay distinct up to 1,000,002 rows: i = 127 gives
        // 1,005,713 - 1,000,003 = 5,710. SQLite computes in 64 bits, so the product fits at a
        // million rows.
        slot.second->exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, Posted) "
            "SELECT i, 2024, i % 12 + 1, (i * 7919) % 1000003, printf('S%02d', i % 50), 1 FROM n",
            { rows });
        tx.commit();
        slot.second->endOfRun();
    }
    return slot.second;
}

// Runs `body` on a JV list of state.range(0) rows in JVNumber order and
// reports the engine's steps per iteration.
template <class Body> void onLongList(benchmark::State &state, Body body)
{
    const int rows = int(state.range(0));
    store::DatabasePtr db = longList(rows);
    store::Table t(db, "JV");
    t.setIndexName("JVNumber");
    t.open();
    // Read after the list is made and opened, so neither adds to the steps. The table stays open
    // between iterations, and each body starts from the position the last one left.
    const qint64 before = db->engineSteps();
    for (auto _ : state)
        body(t, rows);
    state.counters["steps"] = double(db->engineSteps() - before) / double(state.iterations());
}

void BM_ListLast(benchmark::State &state)
{
    // Closing and reopening inside the body puts the cost of opening into every iteration.
    onLongList(state, [](store::Table &t, int) {
        t.close();
        t.open();
        t.last();
        benchmark::DoNotOptimize(t.position());
    });
}

void BM_ListPages(benchmark::State &state)
{
    // Covers both ends: two pages of 40 rows down from the first row, then two up from the last.
    onLongList(state, [](store::Table &t, int) {
        t.first();
        t.moveBy(40);
        t.moveBy(40);
        t.last();
        t.moveBy(-40);
        t.moveBy(-40);
        benchmark::DoNotOptimize(t.position());
    });
}

void BM_ListFind(benchmark::State &state)
{
    int k = 0;
    onLongList(state, [&k](store::Table &t, int rows) {
        // Moves to another key each time, so a find does not land on the current row. For 10,000
        // rows the ids go 3333, 3340, 3347 and stay at or below 4332, so the key exists.
        const int id = rows / 3 + (k++ * 7) % 1000;
        t.locate("JVID", { id });
        benchmark::DoNotOptimize(t.position());
    });
}

void BM_ListJumpNearEnd(benchmark::State &state)
{
    onLongList(state, [](store::Table &t, int rows) {
        // Going back to the first row makes each iteration a full-length jump; at 1,000,000 rows
        // the target is 999,900.
        t.first();
        t.moveTo(rows - 100);
        benchmark::DoNotOptimize(t.position());
    });
}

// Starts with Arg and no arrow, because each use below supplies the arrow in front of it.
#define LIST_SIZES Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ListLast)->LIST_SIZES;
BENCHMARK(BM_ListPages)->LIST_SIZES;
BENCHMARK(BM_ListFind)->LIST_SIZES;
BENCHMARK(BM_ListJumpNearEnd)->LIST_SIZES;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Has to run before the benchmarks, as it reads the options, such as --benchmark_filter, that
    // choose which of them run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
