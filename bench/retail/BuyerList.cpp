// The buyer list over 100,000 buyers (goal: each under 100 ms):
//   BuyerListOpen: the list window made and shown at its first row: the buyer table by name with
//     the balance lookup, the type tree read, the grid's first screen of 40 rows.
//   BuyerListTypeClick/N: a click on type N of the list's 1,000-type tree (the descendant filter,
//     the rows counted for the scroll bar, a screen of 40 rows read with their balances).
// The company: 10 types at the top, 90 below them, 900 leaves; buyer i has type i % 1000; every
// other buyer has a balance.
#include "retail/BuyersForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DbGrid.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int listBuyers = 100000;
constexpr int screenRows = 40;

const store::DatabasePtr &buyerCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
            "INSERT INTO BuyerType (BuyerTypeID, TypeName, BT_parent) "
            "SELECT i, printf('类%d', i), CASE WHEN i < 10 THEN NULL WHEN i < 100 THEN "
            "(i - 10) / 9 ELSE 10 + (i - 100) / 10 END FROM n"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, Contact, Phone, CurrencyID, "
            "BuyerTypeID, Suspended, SalesmanID) "
            "SELECT 10000 + i, 1001 + i, printf('顾客%06d', i), '联系人', '021-5000', 1, "
            "i % 1000, 0, 1 + i % 5 FROM n")
                         .arg(listBuyers - 1));
        opened->exec(QStringLiteral("INSERT INTO BBalance (BuyerID, Balance) "
                                    "SELECT BuyerID, 1000000 FROM Buyer WHERE BuyerID % 2 = 0"));
        return opened;
    }();
    return db;
}

int readBuyerScreen(store::Table &buyers)
{
    int read = 0;
    for (buyers.first(); !buyers.eof() && read < screenRows; buyers.next()) {
        benchmark::DoNotOptimize(buyers.fieldByName(QStringLiteral("BuyerName"))->asString());
        benchmark::DoNotOptimize(buyers.fieldByName(QStringLiteral("Balance"))->asString());
        ++read;
    }
    return read;
}

void BM_BuyerListOpen(benchmark::State &state)
{
    const store::DatabasePtr &db = buyerCompany();
    int read = 0;
    for (auto _ : state) {
        auto list = std::make_unique<retail::TfrmBuyers>(db);
        list->FormShow();
        read = readBuyerScreen(*list->tblCustomer);
        benchmark::DoNotOptimize(list->DBGrid1->model()->rowCount());
    }
    state.counters["rowsRead"] = read;
}
BENCHMARK(BM_BuyerListOpen)->Unit(benchmark::kMillisecond);

void BM_BuyerListTypeClick(benchmark::State &state)
{
    const store::DatabasePtr &db = buyerCompany();
    retail::TfrmBuyers list(db);
    list.FormShow();
    int shown = 0;
    for (auto _ : state) {
        list.showTypeBranch(state.range(0));
        shown = list.tblCustomer->recordCount();
        readBuyerScreen(*list.tblCustomer);
    }
    state.counters["buyersShown"] = shown;
}
BENCHMARK(BM_BuyerListTypeClick)->Arg(0)->Arg(15)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
