// The batch printing of sales invoices: 1,000 unprinted invoices of 5 lines read, laid out as
// TrptARInvoice and every page prepared, as the printing dialog does before its preview shows.
// Goal: under 2 s.
#include "report/Page.h"
#include "sales/ARInvoiceReport.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Field.h"
#include "store/Query.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A company of `invoices` unprinted invoices of five lines each, over 50 customers and 20 items.
store::DatabasePtr printingCompany(QTemporaryDir &dir, int invoices)
{
    // The tables must exist in the directory before the database there is opened and filled.
    store::createCompanyTables(dir.path());
    store::DatabasePtr db = store::Database::open(dir.path());
    db->exec(QStringLiteral(
        "INSERT INTO Company (CompanyNo, CompanyName, AddressLine1, Phone, TaxNo) "
        "VALUES (1, '华信贸易有限公司', '北京市海淀区中关村大街1号', '010-12345678', 'TX-889')"));
    db->exec(QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '总仓')"));
    // IDs run from 0 to 49, so the i % 50 that picks an invoice's customer below always finds a
    // row; the selection's inner join would drop an invoice without one.
    db->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
        "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID) "
        "SELECT i, 1001 + i, printf('客户%03d有限公司', i), 1 FROM n"));
    db->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19) "
        "INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID) "
        "SELECT i, printf('P%03d', i), printf('汽车配件%02d号', i), 0 FROM n"));
    // The bound is the last ID, not the count: 1,000 invoices give %1 = 999 and IDs 0 to 999.
    // Printed = 0 is what makes the benchmark's query pick them up.
    db->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, WarehouseID, InvoiceDate, "
        "InvoiceAmount, PurchaseOrderNo, Printed, Posted, GLYear, GLPeriod) "
        "SELECT i, i % 50, 10001 + i, 1, '2026-12-01', 5 * 123450, 'PO' || i, 0, 0, 2026, 12 "
        "FROM n")
                 .arg(invoices - 1));
    db->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity, ItemID, UnitPrice) "
        "SELECT i / 5, i % 5 + 1, 1 + i % 3, i % 20, 123450 FROM n")
                 .arg(invoices * 5 - 1));
    return db;
}

void BM_BatchPrintPrepared(benchmark::State &state)
{
    // The cast is null both without an application object and under a plain QCoreApplication.
    // Checking first avoids building the company for nothing.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        state.SkipWithError("the printed invoice needs fonts: run under a QGuiApplication");
        return;
    }
    const int invoices = int(state.range(0));
    // Declared before db so that it is destroyed after it: the directory is removed only once this
    // handle is gone.
    QTemporaryDir dir;
    const store::DatabasePtr db = printingCompany(dir, invoices);
    int pages = 0;
    for (auto _ : state) {
        // The dialog's selection, as its query reads it under the lock.
        store::Query query(db);
        // ARInvoiceID settles the order of equal invoice numbers, so the keys come out in a fixed
        // order.
        query.setSql(QStringLiteral(
            "SELECT I.ARInvoiceID FROM ARInv I INNER JOIN Customer C ON I.CustomerID = "
            "C.CustomerID\nWHERE (I.Printed = false OR I.Printed IS NULL)\nORDER BY I.InvoiceNo, "
            "I.ARInvoiceID"));
        query.open();
        std::vector<qint64> keys;
        for (query.first(); !query.eof(); query.next())
            keys.push_back(query.fieldByName(QStringLiteral("ARInvoiceID"))->asInteger());
        sales::TrptARInvoice report(db, keys);
        pages = report.prepare().pageCount();
    }
    // Each invoice is expected to fill at least one page, so a lower count means some were left
    // out. Only the last pass is checked.
    if (pages < invoices)
        state.SkipWithError("fewer pages than invoices");
    state.counters["pages"] = pages;
}
BENCHMARK(BM_BatchPrintPrepared)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
