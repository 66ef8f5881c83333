// The customer list over 100,000 customers (goal: each under 100 ms):
//   CustomerListOpen: the list window made and shown at its first row: the customer table by
//     name with the balance and newest-return lookups, the type tree read, the grid's first
//     screen of 40 rows with both amounts.
//   CustomerListTypeClick/N: a click on type N of the list's tree (the descendant filter, the
//     rows counted for the scroll bar, a screen of 40 rows read with their amounts).
//   CustomerListData*: the same without the window, for a main that has no QApplication.
// The company: the 1,000-type tree of the descendant-filter case (10 at the top, 90 below them,
// 900 leaves), 100,000 customers (type i % 1000), a balance for every other customer and a return
// for every tenth.
#include "core/TypeTree.h"
#include "sales/CustomerTypes.h"
#include "sales/CustomersForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int listCustomers = 100000;
constexpr int screenRows = 40;

const store::DatabasePtr &listCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
            "INSERT INTO CusType (CustomerTypeID, TypeName, CT_parent) "
            "SELECT i, printf('类%d', i), CASE WHEN i < 10 THEN NULL WHEN i < 100 THEN "
            "(i - 10) / 9 ELSE 10 + (i - 100) / 10 END FROM n"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, Contact, Phone, "
            "CurrencyID, CustomerTypeID, Suspended, SalesmanID) "
            "SELECT 10000 + i, 1001 + i, printf('客户%06d有限公司', i), '联系人', '010-6000', 1, "
            "i % 1000, 0, 1 + i % 5 FROM n")
                         .arg(listCustomers - 1));
        opened->exec(QStringLiteral("INSERT INTO CBalance (CustomerID, Balance) "
                                    "SELECT CustomerID, 1000000 FROM Customer "
                                    "WHERE CustomerID % 2 = 0"));
        opened->exec(QStringLiteral(
            "INSERT INTO UnARInv (UnARInvoiceID, CustomerID, InvoiceNo, InvoiceDate, Owing) "
            "SELECT CustomerID, CustomerID, 'R' || CustomerID, '2024-05-01', 20000 "
            "FROM Customer WHERE CustomerID % 10 = 0"));
        return opened;
    }();
    return db;
}

// What the grid reads of one screen: each column's text, the amounts through their lookups.
int readScreen(store::Table &customers)
{
    int read = 0;
    for (customers.first(); !customers.eof() && read < screenRows; customers.next()) {
        benchmark::DoNotOptimize(customers.fieldByName(QStringLiteral("CustomerName"))->asString());
        benchmark::DoNotOptimize(customers.fieldByName(QStringLiteral("Balance"))->asString());
        benchmark::DoNotOptimize(customers.fieldByName(QStringLiteral("Owing"))->asString());
        ++read;
    }
    return read;
}

bool hasWidgets(benchmark::State &state)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    state.SkipWithError("the window cases need a QApplication in main");
    return false;
}

void BM_CustomerListOpen(benchmark::State &state)
{
    if (!hasWidgets(state))
        return;
    const store::DatabasePtr &db = listCompany();
    int read = 0;
    for (auto _ : state) {
        auto list = std::make_unique<sales::TfrmCustomers>(db);
        list->FormShow();
        read = readScreen(*list->tblCustomer);
        benchmark::DoNotOptimize(list->DBGrid1->model()->rowCount());
    }
    state.counters["rowsRead"] = read;
}
BENCHMARK(BM_CustomerListOpen)->Unit(benchmark::kMillisecond);

void BM_CustomerListTypeClick(benchmark::State &state)
{
    if (!hasWidgets(state))
        return;
    const store::DatabasePtr &db = listCompany();
    sales::TfrmCustomers list(db);
    list.FormShow();
    int shown = 0;
    for (auto _ : state) {
        list.showTypeBranch(state.range(0));
        shown = list.tblCustomer->recordCount();
        readScreen(*list.tblCustomer);
    }
    state.counters["customersShown"] = shown;
}
BENCHMARK(BM_CustomerListTypeClick)->Arg(0)->Arg(15)->Arg(500)->Unit(benchmark::kMillisecond);

// The list's tables as the window opens them, without the widgets.
struct ListTables
{
    explicit ListTables(const store::DatabasePtr &db)
        : balances(db, QStringLiteral("CBalance"))
        , returns(db, QStringLiteral("UnARInv"))
        , customers(db, QStringLiteral("Customer"))
    {
        balances.setReadOnly(true);
        returns.setReadOnly(true);
        returns.setIndexName(QStringLiteral("InvoiceDateInvoiceNoDESC"));
        customers.setIndexName(QStringLiteral("CustomerName1"));
        customers.addLookupField(QStringLiteral("Balance"), store::FieldType::Currency, 0,
            QStringLiteral("CustomerID"), &balances, QStringLiteral("CustomerID"),
            QStringLiteral("Balance"));
        customers.addLookupField(QStringLiteral("Owing"), store::FieldType::Currency, 0,
            QStringLiteral("CustomerID"), &returns, QStringLiteral("CustomerID"),
            QStringLiteral("Owing"));
        balances.open();
        returns.open();
        customers.open();
    }
    store::Table balances;
    store::Table returns;
    store::Table customers;
};

void BM_CustomerListDataOpen(benchmark::State &state)
{
    const store::DatabasePtr &db = listCompany();
    int read = 0;
    for (auto _ : state) {
        ListTables tables(db);
        benchmark::DoNotOptimize(core::TypeTree::load(*db, sales::customerTypeKind()));
        benchmark::DoNotOptimize(tables.customers.recordCount());
        read = readScreen(tables.customers);
    }
    state.counters["rowsRead"] = read;
}
BENCHMARK(BM_CustomerListDataOpen)->Unit(benchmark::kMillisecond);

} // namespace
