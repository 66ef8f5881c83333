// The stock value report by type, item and warehouse over 10,000 items in 3 warehouses (about
// 20,000 stock rows, 40 types of which every fourth values at standard cost): running its query
// with the valuation of every row, and laying out its pages. The goal is well under a second.
#include "inventory/StockValue.h"
#include "inventory/ValueReport.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int itemCount = 10000;
constexpr int typeCount = 40;
constexpr int warehouseCount = 3;

// The company, made once for every run.
const store::DatabasePtr &stockCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr company = store::Database::open(dir.path());
        store::Transaction tx(*company);
        for (int w = 1; w <= warehouseCount; ++w) {
            company->exec(
                QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (?, ?)"),
                { w, QStringLiteral("仓库%1").arg(w) });
        }
        for (int t = 1; t <= typeCount; ++t) {
            company->exec(QStringLiteral("INSERT INTO ItemType (ItemTypeID, TypeName, "
                                         "CostingMethod, ItemTypeUpNO) VALUES (?, ?, ?, ?)"),
                { t, QStringLiteral("类别%1").arg(t, 2, 10, QLatin1Char('0')), t % 4 == 0 ? 2 : 1,
                    t });
        }
        for (int i = 1; i <= itemCount; ++i) {
            // Every 500th item has no type; the rest spread over the types.
            const QVariant type = i % 500 == 0 ? QVariant() : QVariant(1 + i % typeCount);
            company->exec(QStringLiteral("INSERT INTO Item (ItemID, ItemNo, ItemDescription, "
                                         "SalesGLAccountID, ItemTypeID, WgtAvgCost, StandardCost) "
                                         "VALUES (?, ?, ?, 1, ?, ?, ?)"),
                { i, QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                    QStringLiteral("商品 %1").arg(i), type, qint64(10000 + (i * 37) % 900000),
                    qint64(20000 + (i * 11) % 500000) });
            // One to three warehouses per item; now and then a negative quantity.
            for (int w = 1; w <= 1 + i % warehouseCount; ++w) {
                company->exec(
                    QStringLiteral("INSERT INTO IBalance (ItemID, WarehouseID, QtyOnHand) VALUES "
                                   "(?, ?, ?)"),
                    { i, w, i % 97 == 0 ? -2.5 : double(1 + (i * w) % 40) });
            }
        }
        tx.commit();
        return company;
    }();
    return db;
}

void BM_ValueByTypeItemWhse(benchmark::State &state)
{
    const store::DatabasePtr &db = stockCompany();
    int pages = 0;
    for (auto _ : state) {
        auto rpt = inventory::makeValueReport(db, inventory::ValueReportKind::ByTypeItemWhse);
        rpt->open();
        pages = rpt->prepare().pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["items/s"]
        = benchmark::Counter(double(itemCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ValueByTypeItemWhse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValueByItemOfOneWarehouse(benchmark::State &state)
{
    const store::DatabasePtr &db = stockCompany();
    for (auto _ : state) {
        auto rpt = inventory::makeValueReport(db, inventory::ValueReportKind::ByItem);
        rpt->select(inventory::valueSelection(
            inventory::ValueReportKind::ByItem, { 2, QStringLiteral("仓库2") }, {}));
        rpt->open();
        benchmark::DoNotOptimize(rpt->prepare().pageCount());
    }
}
BENCHMARK(BM_ValueByItemOfOneWarehouse)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
