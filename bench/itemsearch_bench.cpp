// The item picker over 100,000 items spread over a three-level tree of 1,000 types. Goals: one
// key typed in a search box positions the list in under 10 ms; a click on a branch of the type
// tree shows its items in under 100 ms.
#include "inventory/ItemSearchForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DbGrid.h"
#include "ui/DbTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int itemCount = 100000;
// 10 top types, 9 below each, 10 below each of those: 10 + 90 + 900 = 1,000 types; the items
// go to the leaves.
constexpr int topTypes = 10;
constexpr int middlePerTop = 9;
constexpr int leavesPerMiddle = 10;

const store::DatabasePtr &company()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral("BEGIN"));
        int id = 0;
        QList<int> leaves;
        for (int t = 0; t < topTypes; ++t) {
            const int top = id++;
            opened->exec(QStringLiteral("INSERT INTO ItemType (ItemTypeID, TypeName, "
                                        "ItemTypeUpNO) VALUES (?, ?, ?)"),
                { top, QStringLiteral("大类%1").arg(t), top });
            for (int m = 0; m < middlePerTop; ++m) {
                const int middle = id++;
                opened->exec(QStringLiteral("INSERT INTO ItemType (ItemTypeID, TypeName, "
                                            "ItemTypeUpNO) VALUES (?, ?, ?)"),
                    { middle, QStringLiteral("中类%1-%2").arg(t).arg(m), top });
                for (int l = 0; l < leavesPerMiddle; ++l) {
                    const int leaf = id++;
                    opened->exec(QStringLiteral("INSERT INTO ItemType (ItemTypeID, TypeName, "
                                                "ItemTypeUpNO) VALUES (?, ?, ?)"),
                        { leaf, QStringLiteral("小类%1-%2-%3").arg(t).arg(m).arg(l), middle });
                    leaves << leaf;
                }
            }
        }
        // Pinyin codes of two to six letters from a fixed pseudo-random sequence.
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Item (ItemID, ItemNo, ItemDescription, ItemDescriptionPinYin, "
            "ItemTypeID, SalesGLAccountID, Suspended) "
            "SELECT i, printf('P%06d', (i * 7919) % %1), printf('商品%d', i), "
            "char(65 + (i * 31) % 26, 65 + (i * 17) % 26, 65 + (i * 13) % 26, "
            "65 + (i * 7) % 26) || substr('QWERTY', 1, i % 3), "
            "0, 1, 0 FROM n")
                         .arg(itemCount));
        // Each item goes to a leaf, round the list of leaves.
        opened->exec(QStringLiteral("CREATE TEMP TABLE leaf (n INTEGER PRIMARY KEY, id INTEGER)"));
        for (int i = 0; i < leaves.size(); ++i)
            opened->exec(QStringLiteral("INSERT INTO leaf VALUES (?, ?)"), { i, leaves[i] });
        opened->exec(QStringLiteral("UPDATE Item SET ItemTypeID = "
                                    "(SELECT id FROM leaf WHERE n = Item.ItemID % %1)")
                         .arg(leaves.size()));
        opened->exec(QStringLiteral("DROP TABLE leaf"));
        opened->exec(QStringLiteral("COMMIT"));
        return opened;
    }();
    return db;
}

inventory::TfrmItemSearch &picker()
{
    static inventory::TfrmItemSearch *dialog = [] {
        auto *d = new inventory::TfrmItemSearch(company());
        d->show();
        return d;
    }();
    return *dialog;
}

void typeKey(QLineEdit *box, QChar key)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QApplication::sendEvent(box, &press);
}

// Arg: 0 the number box, 1 the pinyin box, 2 a key that matches nothing (the beep). Each
// iteration types two keys into an empty box: a first and a longer prefix.
void BM_TypeOneKey(benchmark::State &state)
{
    inventory::TfrmItemSearch &p = picker();
    QLineEdit *box = state.range(0) == 1 ? p.editFindItemDescriptionPinYin : p.editFindItemNo;
    const QString first = state.range(0) == 0 ? QStringLiteral("P")
        : state.range(0) == 1                 ? QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                              : QStringLiteral("Q");
    const QString second = state.range(0) == 2 ? QStringLiteral("R")
        : state.range(0) == 0                  ? QStringLiteral("0123456789")
                                               : QStringLiteral("ZYXWVUTSRQPONMLKJIHGFEDCBA");
    int i = 0;
    int kept = 0;
    for (auto _ : state) {
        box->clear();
        typeKey(box, first.at(i % first.size()));
        typeKey(box, second.at((i * 7) % second.size()));
        ++i;
        kept += box->text().size();
        benchmark::DoNotOptimize(p.GetItemID());
    }
    state.counters["keptChars/2keys"] = double(kept) / state.iterations();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TypeOneKey)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Arg: the level of the branch clicked (0 a top type with 99 types below it, 1 a middle type
// with 10 leaves, 2 a leaf). The click filters the list and the grid shows its first rows.
void BM_ClickBranch(benchmark::State &state)
{
    inventory::TfrmItemSearch &p = picker();
    ui::TypeTreeModel *model = p.DBTreeView1->treeModel();
    QModelIndex node = model->index(3, 0);
    for (int level = 0; level < state.range(0); ++level)
        node = model->index(2, 0, node);
    int rows = 0;
    for (auto _ : state) {
        p.DBTreeView1->setCurrentIndex(node);
        p.DBTreeView1Click();
        benchmark::DoNotOptimize(p.DBGrid1->grab());
        rows = p.DBGrid1->model()->rowCount();
        state.PauseTiming();
        p.tblItem->setFiltered(false);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ClickBranch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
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
