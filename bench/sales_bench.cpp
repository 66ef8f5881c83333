// The customer list's click on a type of a 1,000-type customer type tree over 100,000 customers:
// the tree read, the names of the type's branch, the type rows bearing them (the name filter on
// a second type table), their keys, and the customers of those keys as the list's grid shows them
// (the filter set, the table re-read, the rows counted for the scroll bar, a screen of 40 rows
// read). Goal: under 100 ms.
//   DescendantFilter/0: a top-level type, 100 types and 10,000 customers below it.
//   DescendantFilter/15: a type of the second level, 11 types and 1,100 customers.
//   DescendantFilter/500: a leaf, 100 customers.
#include "core/TypeTree.h"
#include "sales/CustomerTypes.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int customerRows = 100000;

// Types 0-9 at the top ("区0".."区9"), 10-99 under them (nine each: 10 + 9t + m under t, named
// "区t-m"), 100-999 under those (ten each: 100 + 10(p - 10) + l under p, "区t-m-l"). Customer i
// has type i % 1000, so each type has 100 customers.
const store::DatabasePtr &company()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
            "INSERT INTO CusType (CustomerTypeID, TypeName, CT_parent) "
            "SELECT i, CASE WHEN i < 10 THEN printf('区%d', i) "
            "WHEN i < 100 THEN printf('区%d-%d', (i - 10) / 9, (i - 10) % 9) "
            "ELSE printf('区%d-%d-%d', (10 + (i - 100) / 10 - 10) / 9, "
            "(10 + (i - 100) / 10 - 10) % 9, (i - 100) % 10) END, "
            "CASE WHEN i < 10 THEN NULL WHEN i < 100 THEN (i - 10) / 9 "
            "ELSE 10 + (i - 100) / 10 END FROM n"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID, "
            "CustomerTypeID, Suspended) "
            "SELECT 10000 + i, 1001 + i, printf('客户%06d有限公司', i), 1, i % 1000, 0 FROM n")
                         .arg(customerRows - 1));
        return opened;
    }();
    return db;
}

void BM_DescendantFilter(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    const core::TypeTreeKind &kind = sales::customerTypeKind();
    const qint64 type = state.range(0);
    constexpr int screen = 40;
    // The list's tables, opened with the list.
    store::Table types(db, QStringLiteral("CusType"));
    types.setReadOnly(true);
    types.open();
    store::Table customers(db, QStringLiteral("Customer"));
    customers.setIndexName(QStringLiteral("CustomerName1"));
    customers.open();
    int read = 0;
    int shown = 0;
    for (auto _ : state) {
        const core::TypeTree tree = core::TypeTree::load(*db, kind);
        customers.setFilter(core::typeBranchFilter(kind, tree, type, types));
        customers.setFiltered(true);
        customers.refresh();
        shown = customers.recordCount();
        read = 0;
        for (customers.first(); !customers.eof() && read < screen; customers.next())
            ++read;
    }
    if (read == 0)
        state.SkipWithError("no customers shown");
    state.counters["customersShown"] = shown;
}
BENCHMARK(BM_DescendantFilter)->Arg(0)->Arg(15)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The sales windows measured (lists, editors) need widgets, drawn nowhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
