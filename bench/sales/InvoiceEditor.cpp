// The sales invoice editor on an invoice of 200 lines: opening it (the window made, the invoice
// found, its lines read as the grid shows them), and Cancel putting back its lines after some
// were deleted, added and changed. Goal: each under 100 ms.
#include "sales/ARInvoiceForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int invoiceLines = 200;
constexpr qint64 invoiceId = 0;

// The company is built on the first call and shared by both cases. dir is declared before db
// because statics are destroyed in reverse order: the database pointer is released before the
// directory is removed.
const store::DatabasePtr &invoiceCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP)"
            " VALUES (1, 2024, 2024, 3)"));
        opened->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName,"
                                    " CurrencyID, Suspended) VALUES (1, 'C1', '客户', 1, 0)"));
        opened->exec(
            QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '门市')"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, UnitPrice,"
            " Suspended, ItemHuoHao) SELECT i, printf('I%05d', i), printf('商品%05d', i), 1,"
            " 10000 * (i % 97 + 1), 0, printf('H%05d', i) FROM n"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity, ItemID, UnitPrice) "
            "SELECT %2, i, i % 7 + 1, (i * 37) % 5000 + 1, 10000 * (i % 13 + 1) FROM n")
                         .arg(invoiceLines)
                         .arg(invoiceId));
        opened->exec(QStringLiteral("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID,"
                                    " WarehouseID, InvoiceDate, GLYear, GLPeriod, Posted, Printed,"
                                    " InvoiceAmount, Owing) VALUES (%1, '10001', 1, 1,"
                                    " '2024-03-01', 2024, 3, 0, 0, 0, 0)")
                         .arg(invoiceId));
        return opened;
    }();
    return db;
}

// Reads every line as the grid shows it.
int readLines(sales::TfrmARInvoice &f)
{
    const QAbstractItemModel *model = f.DBGrid1->model();
    int read = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        // The amount is asked of the grid's model, not of the table, so the model's own work for
        // this column is measured too. Rows without a valid value are not counted.
        if (model->data(model->index(row, sales::TfrmARInvoice::colExtAmount)).isValid())
            ++read;
    }
    return read;
}

void BM_InvoiceEditorOpens(benchmark::State &state)
{
    const store::DatabasePtr &db = invoiceCompany();
    int read = 0;
    // The whole body is timed, including the window's destructor at the end of each pass.
    for (auto _ : state) {
        sales::TfrmARInvoice f(db);
        if (!f.openInvoice(invoiceId)) {
            state.SkipWithError("no invoice");
            break;
        }
        f.show();
        read = readLines(f);
    }
    state.counters["lines"] = read;
}
BENCHMARK(BM_InvoiceEditorOpens)->Unit(benchmark::kMillisecond);

void BM_InvoiceEditorCancelRestores(benchmark::State &state)
{
    const store::DatabasePtr &db = invoiceCompany();
    int restored = 0;
    for (auto _ : state) {
        // Only discardChanges() is timed. Each pass opens a new editor on the same stored invoice,
        // so it relies on the pass before having put the lines back.
        state.PauseTiming();
        auto f = std::make_unique<sales::TfrmARInvoice>(db);
        f->openInvoice(invoiceId);
        store::Table &lines = *f->lines();
        // Ten lines deleted, five added, one changed.
        for (int i = 0; i < 10; ++i)
            lines.deleteRecord();
        // 200 lines less ten plus five makes 195, so a Cancel that did nothing would fail the
        // count check after the loop.
        for (int i = 0; i < 5; ++i) {
            lines.append();
            lines.fieldByName(QStringLiteral("ItemID"))->setAsInteger(100 + i);
            lines.fieldByName(QStringLiteral("Quantity"))->setAsFloat(2);
            lines.post();
        }
        lines.last();
        lines.edit();
        lines.fieldByName(QStringLiteral("Quantity"))->setAsFloat(9);
        lines.post();
        state.ResumeTiming();
        f->discardChanges();
        state.PauseTiming();
        // lines refers to a table obtained from the editor, so it is counted before reset()
        // destroys the editor. Without the reset here the destructor would run after
        // ResumeTiming() and be timed.
        restored = lines.recordCount();
        f.reset();
        state.ResumeTiming();
    }
    if (restored != invoiceLines)
        state.SkipWithError("the lines were not put back");
    state.counters["lines"] = restored;
}
BENCHMARK(BM_InvoiceEditorCancelRestores)->Unit(benchmark::kMillisecond);

} // namespace
