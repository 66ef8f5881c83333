// Opening the stock totals and the stock history on a company with 100,000 items in 3
// warehouses (300,000 balance rows, as many movements): the windows must read only what they
// show, in either sort order of the totals.
#include "inventory/InvHistoryForm.h"
#include "inventory/InvTotalsForm.h"
#include "inventory/StockTotalsQuery.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

// Times the stock windows as a user meets them: built, shown and with their pending events
// handled. The benchmarks share one company, filled by plain SQL on the first call and kept until
// the process ends, so its making stays outside the timed loops. The opening benchmarks make a new
// window in each iteration, while sorting and scrolling reuse one window made beforehand. One
// benchmark also writes to the shared company, but only to the quantity of a single balance row,
// so the row counts stay the same for the others.
constexpr int itemCount = 100000;
constexpr int warehouseCount = 3;

store::DatabasePtr company()
{
    // Declared before db so that it is destroyed after it; the folder must outlast the open
    // database.
    static QTemporaryDir dir;
    static store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr d = store::Database::open(dir.path());
        store::Transaction tx(*d);
        // The type ids run from 0 to 19 to match the i % 20 given to the items below.
        for (int t = 0; t < 20; ++t) {
            d->exec(QStringLiteral("INSERT INTO ItemType (ItemTypeID, TypeName, ItemTypeUpNO) "
                                   "VALUES (?, ?, ?)"),
                { t, QStringLiteral("类别 %1").arg(t), t });
        }
        for (int w = 1; w <= warehouseCount; ++w) {
            d->exec(
                QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (?, ?)"),
                { w, QStringLiteral("仓库 %1").arg(w) });
        }
        // Numbers and names in an order of their own, not the keys'.
        d->exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO Item (ItemID, ItemNo, ItemDescription, ItemTypeID, "
                    "SalesGLAccountID) SELECT 1000 + i, printf('%06d', (i * 7919) % 1000003), "
                    "printf('商品 %06d', (i * 104729) % 1000033), i % 20, 1 FROM n"),
            { itemCount });
        // Joining n and w without a condition pairs every item with every warehouse, 300,000 rows.
        // Quantities run from -5 to 44; item 1001 in warehouse 1 gets (1 + 1) % 50 - 5 = -3.
        d->exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?), "
                    "w(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM w WHERE k < ?) "
                    "INSERT INTO IBalance (ItemID, WarehouseID, QtyOnHand) "
                    "SELECT 1000 + i, k, (i + k) % 50 - 5 FROM n, w"),
            { itemCount, warehouseCount });
        // Period and date come from the same i % 12 and so agree: i = 25 gives period 2,
        // 2024-02-15, warehouse 2 and receipt 2.
        d->exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO IHist (IHistID, ItemID, WarehouseID, GLYear, GLPeriod, "
                    "TransType, TransDate, Quantity, UnitCost, TransDescription, ReceiptID) "
                    "SELECT i, 1000 + i % ?, 1 + i % ?, 2024, 1 + i % 12, '进货', "
                    "printf('2024-%02d-15', 1 + i % 12), 5, 10000, '进货单', i / 10 FROM n"),
            { itemCount * warehouseCount, itemCount, warehouseCount });
        tx.commit();
        return d;
    }();
    return db;
}

void BM_OpenStockTotals(benchmark::State &state)
{
    store::DatabasePtr db = company();
    for (auto _ : state) {
        inventory::TfrmInvTotals window(db);
        window.show();
        // show() leaves work such as painting in the event queue; without this call that work
        // would fall outside the measurement.
        QApplication::processEvents();
        // A totals query that is not paged fails the benchmark, so a slow full read cannot pass as
        // a valid timing.
        if (!window.qryIBalance->isPaged())
            state.SkipWithError("the totals did not page");
        benchmark::DoNotOptimize(window.qryIBalance->recordCount());
    }
}
BENCHMARK(BM_OpenStockTotals)->Unit(benchmark::kMillisecond);

// The first opening after a posting: the check for balance rows without their item runs again.
void BM_OpenStockTotalsAfterAPosting(benchmark::State &state)
{
    store::DatabasePtr db = company();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The row exists from the setup (i = 1, k = 1), and ++n gives it a different quantity in
        // each iteration. The write is off the clock; only the opening that follows it is timed.
        db->exec(QStringLiteral("UPDATE IBalance SET QtyOnHand = ? WHERE ItemID = 1001 AND "
                                "WarehouseID = 1"),
            { ++n });
        state.ResumeTiming();
        inventory::TfrmInvTotals window(db);
        window.show();
        QApplication::processEvents();
        if (!window.qryIBalance->isPaged())
            state.SkipWithError("the totals did not page");
        benchmark::DoNotOptimize(window.qryIBalance->recordCount());
    }
}
BENCHMARK(BM_OpenStockTotalsAfterAPosting)->Unit(benchmark::kMillisecond);

// One iteration is two re-sorts, to description and back to item number, so the reported time
// covers both. Ending on the item number gives the next iteration the same starting order.
void BM_SortStockTotalsByName(benchmark::State &state)
{
    store::DatabasePtr db = company();
    inventory::TfrmInvTotals window(db);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.mnuSortDescriptionClick();
        QApplication::processEvents();
        window.mnuSortItemnoClick();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SortStockTotalsByName)->Unit(benchmark::kMillisecond);

// Events are handled once per round trip, after both jumps, not at the end of the list.
void BM_ScrollStockTotalsToTheEnd(benchmark::State &state)
{
    store::DatabasePtr db = company();
    inventory::TfrmInvTotals window(db);
    window.show();
    for (auto _ : state) {
        window.qryIBalance->last();
        window.qryIBalance->first();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ScrollStockTotalsToTheEnd)->Unit(benchmark::kMillisecond);

void BM_OpenStockHistory(benchmark::State &state)
{
    store::DatabasePtr db = company();
    for (auto _ : state) {
        inventory::TfrmInvHistory window(db);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.tblIHist->position());
    }
}
BENCHMARK(BM_OpenStockHistory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // It replaces any value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
