// The item list over 100,000 items: opening it (the type tree beside the grid, the first paint),
// and a click in the type tree on a type with 10,000 items below it (its key and the keys of
// the types under it, the grid re-read and painted). Goals: under 100 ms each.
#include "inventory/ItemsForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DbGrid.h"
#include "ui/DbTree.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int itemRows = 100000;

// Types: 0 配件 at the top with 1 and 5 under it, each with three types of its own (2-4, 6-8);
// 9 to 50 further types under 0 and at the top. Items 1-10000 go to types 1-4, items
// 10001-20000 to types 5-8, the rest to types 9-50.
const store::DatabasePtr &company()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
            "INSERT INTO ItemType (ItemTypeID, TypeName, Inventory, CostingMethod, ItemTypeUpNO) "
            "SELECT i, printf('类别%02d', i), 1, 1, CASE WHEN i IN (2, 3, 4) THEN 1 "
            "WHEN i IN (6, 7, 8) THEN 5 WHEN i IN (1, 5) OR i % 2 = 1 THEN 0 ELSE i END FROM n"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Item (ItemID, ItemNo, ItemDescription, ItemDescriptionPinYin, "
            "SalesGLAccountID, UnitPrice, WgtAvgCost, Suspended, ItemTypeID, ItemDanWei) "
            "SELECT 9999 + i, 1000 + i, printf('商品%06d', i), printf('SP%d', i), 1, "
            "(i % 1000) * 10000, (i % 700) * 10000, 0, "
            "CASE WHEN i <= 10000 THEN 1 + i % 4 WHEN i <= 20000 THEN 5 + i % 4 "
            "ELSE 9 + i % 42 END, '个' FROM n")
                         .arg(itemRows));
        return opened;
    }();
    return db;
}

void BM_OpenItemList(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    for (auto _ : state) {
        inventory::TfrmItems list(db);
        list.resize(1000, 600);
        list.show();
        benchmark::DoNotOptimize(list.grab()); // the first paint
        if (list.DBGrid1->model()->rowCount() == 0)
            state.SkipWithError("no items shown");
    }
}
BENCHMARK(BM_OpenItemList)->Unit(benchmark::kMillisecond);

void BM_TypeTreeFilter(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    inventory::TfrmItems list(db);
    list.resize(1000, 600);
    list.show();
    const ui::TypeTreeModel *model = list.DBTreeView1->treeModel();
    qint64 type = 1;
    qint64 counted = 0;
    for (auto _ : state) {
        list.DBTreeView1->setCurrentIndex(model->indexOfKey(type));
        list.DBTreeView1Click();
        benchmark::DoNotOptimize(list.DBGrid1->grab()); // the grid painted with the type's items
        type = type == 1 ? 5 : 1;
    }
    // The rows below the last type clicked, counted after the timing.
    for (list.tblItem->first(); !list.tblItem->eof(); list.tblItem->next())
        ++counted;
    state.counters["itemsBelowType"] = static_cast<double>(counted);
}
BENCHMARK(BM_TypeTreeFilter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Widgets paint without a screen.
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
