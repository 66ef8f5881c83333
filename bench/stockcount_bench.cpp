// The stock count posting: 10,000 counts of 5 lines posted at no less than 2,000 counts per
// second.
#include "core/PostingRun.h"
#include "inventory/StockCountPosting.h"
#include "store/Company.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Measures how fast a batch of stock counts is posted. The company is built once, on first use,
// and kept for the whole process; each pass then puts it back to the unposted state off the clock,
// collects the ids and times one core::runPosting over them. That reset is what lets the passes
// share one database and still do equal work.
constexpr int countCount = 10000;
constexpr int linesPerCount = 5;

// A company of its own with `countCount` unposted counts of `linesPerCount` lines each over 1,000
// items in 10 warehouses, so each line finds or makes its balance row.
const store::DatabasePtr &countCompany()
{
    // Statics are destroyed in reverse order, so db is released before dir deletes the folder
    // beneath it.
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO IAdjust (AdjustmentID, GLYear, GLPeriod, AdjDate, AdjDescription, "
            "WarehouseID, Posted, SalesmanID, AdjustmentTypeID) "
            "SELECT i, 2024, 1 + i % 12, '2024-03-01', printf('盘点%d', i), 1 + i % 10, 0, 1, 1 "
            "FROM n")
                         .arg(countCount));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO IAdjDet (AdjustmentID, Seq, ItemID, Quantity) "
            "SELECT 1 + i / %2, 1 + i % %2, 1 + (i * 37) % 1000, (i % 7) - 3 FROM n")
                         .arg(countCount * linesPerCount - 1)
                         .arg(linesPerCount));
        return opened;
    }();
    return db;
}

void BM_PostStockCounts(benchmark::State &state)
{
    store::Database &db = *countCompany();
    int posted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db.exec(QStringLiteral("UPDATE IAdjust SET Posted = 0"));
        db.exec(QStringLiteral("DELETE FROM IHist"));
        db.exec(QStringLiteral("DELETE FROM IBalance"));
        const std::vector<qint64> ids = inventory::unpostedStockCountIds(db);
        state.ResumeTiming();
        const core::PostingResult r = core::runPosting(db, *inventory::stockCountPosting(db), ids);
        if (r.error)
            state.SkipWithError(qPrintable(r.error->text()));
        posted = r.posted;
    }
    // posted holds the last pass's figure, so the rate takes the passes as equal: 3 passes of
    // 10,000 in 12 unpaused seconds give 2,500 counts per second.
    state.counters["counts/s"]
        = benchmark::Counter(double(posted) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["posted"] = posted;
}
BENCHMARK(BM_PostStockCounts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
