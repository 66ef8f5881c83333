// The retail invoices (goals in brackets):
//   RetailInvoiceListOpen: the list over 100,000 invoices of 10,000 buyers made and shown at its
//     first row with a screen of 40 rows read (under 100 ms);
//   RetailInvoiceListByCurrency: the filter dialog's currency applied to the open list (half the
//     buyers pay in it), the rows counted and a screen read (under 200 ms);
//   RetailEditorOpens: an invoice of 200 lines opened with its taxes computed (RecalcTaxes) and
//     its lines read as the grid shows them (under 100 ms);
//   RetailEditorCancelRestores: Cancel putting back its lines after ten were deleted, five added
//     and one changed (under 100 ms);
//   RetailEditorStoresALine: one line changed and stored, moving buckets, taxes and total
//     (under 20 ms).
#include "retail/ARInvoicePOSForm.h"
#include "retail/ARInvoicesPOSForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The seed and the checks lean on these sizes. Both row counts are even, so invoice i and its
// buyer i % 10000 have the same parity, and parity picks the currency; an odd buyer count would
// break the half-and-half split that the currency benchmark checks.
constexpr int retailInvoiceRows = 100000;
constexpr int retailBuyerRows = 10000;
constexpr int retailScreen = 40;
constexpr int retailLines = 200;
constexpr qint64 retailInvoiceId = 0;

// Built on the first call and then shared by each benchmark in this file, so a benchmark that
// edits invoice 0 has to discard its changes before it ends. The directory is declared before the
// database so that it is destroyed after it, once the files in it are no longer open.
const store::DatabasePtr &retailCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP)"
            " VALUES (1, 2024, 2024, 3)"));
        opened->exec(QStringLiteral(
            "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
            "ARGLAccountID, ARDiscGLAccountID) VALUES "
            "(1, '人民币', 0, 0, 0, 0), (2, '美元', 0, 0, 0, 0)"));
        // The codes and rates here are repeated in the UPDATE of invoice 0 below, and the items
        // and lines use the same letters in TaxCodes; change them together.
        opened->exec(QStringLiteral(
            "INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription, TaxGLAccountID) "
            "VALUES (1, '增值税', 17, 'V', '增值税', 1), (2, '消费税', 5, 'C', '消费税', 1)"));
        opened->exec(
            QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '门市')"));
        // Even i gets currency 1 and odd i currency 2, so buyer 10001 pays in currency 2. The
        // single arg() fills %1 and leaves %06d and %07d to the SQL printf.
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, CurrencyID, Phone, Suspended, "
            "Tax1ID, Tax2ID) SELECT 10000 + i, 1001 + i, printf('顾客%06d', i), 1 + i % 2, "
            "printf('021-%07d', i), 0, 1, 2 FROM n")
                         .arg(retailBuyerRows - 1));
        // Fifty invoices fall on each day and 18250 (50 * 365) in each GLYear. Invoice 99999
        // belongs to buyer 19999, is dated 1999 days after the first, and gets period 1 + 1999 %
        // 12 = 8 and year 2020 + 5 = 2025. The period steps with the day and does not follow the
        // calendar month of InvoiceDate.
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO ARInvPOS (ARInvoicePOSID, BuyerID, InvoiceNo, InvoiceDate, "
            "InvoiceAmount, Owing, GLPeriod, GLYear, Printed, Posted, TimeInvoice) "
            "SELECT i, 10000 + i % %2, 10001 + i, date('2020-01-01', '+' || (i / 50) || ' days'), "
            "1000000 + i, CASE WHEN i % 3 = 0 THEN 500000 ELSE 0 END, 1 + (i / 50) % 12, "
            "2020 + i / 18250, 1, i % 2, 0 FROM n")
                         .arg(retailInvoiceRows - 1)
                         .arg(retailBuyerRows));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, UnitPrice,"
            " Suspended, ItemHuoHao, TaxCodes) SELECT i, printf('I%05d', i), printf('商品%05d', i),"
            " 1, 10000 * (i % 97 + 1), 0, printf('H%05d', i), CASE i % 3 WHEN 0 THEN 'V' "
            " WHEN 1 THEN 'VC' ELSE 'C' END FROM n"));
        // Invoice 0 has 200 lines; its buckets and total are what its lines give.
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO ARInvDetPOS (ARInvoicePOSID, Seq, Quantity, ItemID, UnitPrice, TaxCodes) "
            "SELECT %2, i, i % 7 + 1, (i * 3) % 5000 + 1, 10000 * (i % 13 + 1), "
            "CASE ((i * 3) % 5000 + 1) % 3 WHEN 0 THEN 'V' WHEN 1 THEN 'VC' ELSE 'C' END FROM n")
                         .arg(retailLines)
                         .arg(retailInvoiceId));
        // The two sums name no invoice because invoice 0 is the only one with lines; seeding lines
        // for another invoice would add them to these buckets. With 200 lines the item of line i
        // is 3i + 1, whose remainder by 3 is 1, so each line has the codes VC and counts in both
        // sums. Printed is cleared here because the insert above set it to 1.
        opened->exec(QStringLiteral(
            "UPDATE ARInvPOS SET Tax1ID = 1, Tax2ID = 2, Tax1Code = 'V', Tax2Code = 'C', "
            "Tax1Rate = 17, Tax2Rate = 5, Printed = 0, Posted = 0, "
            "TaxableAmtCode1 = 'V', TaxableAmount1 = (SELECT SUM(Quantity * UnitPrice) FROM "
            "ARInvDetPOS WHERE TaxCodes LIKE '%V%'), TaxableAmtCode2 = 'C', TaxableAmount2 = "
            "(SELECT SUM(Quantity * UnitPrice) FROM ARInvDetPOS WHERE TaxCodes LIKE '%C%') "
            "WHERE ARInvoicePOSID = %1")
                         .arg(retailInvoiceId));
        return opened;
    }();
    return db;
}

// Starts again from the first row wherever the cursor stood, and returns fewer than 40 when the
// table ends sooner.
int readRetailScreen(store::Table &invoices)
{
    int read = 0;
    for (invoices.first(); !invoices.eof() && read < retailScreen; invoices.next()) {
        invoices.fieldByName(QStringLiteral("BuyerName"))->displayText();
        invoices.fieldByName(QStringLiteral("InvoiceDate"))->displayText();
        ++read;
    }
    return read;
}

void BM_RetailInvoiceListOpen(benchmark::State &state)
{
    const store::DatabasePtr &db = retailCompany();
    int read = 0;
    for (auto _ : state) {
        // A new window for each iteration; it is destroyed at the end of the loop body, so closing
        // it is timed too.
        auto list = std::make_unique<retail::TfrmARInvoicesPOS>(db);
        list->FormShow();
        benchmark::DoNotOptimize(list->tblARInvPOS->recordCount());
        read = readRetailScreen(*list->tblARInvPOS);
    }
    if (read != retailScreen)
        state.SkipWithError("the list did not show a screen of invoices");
}
BENCHMARK(BM_RetailInvoiceListOpen)->Unit(benchmark::kMillisecond);

void BM_RetailInvoiceListByCurrency(benchmark::State &state)
{
    const store::DatabasePtr &db = retailCompany();
    retail::TfrmARInvoicesPOS list(db);
    list.FormShow();
    sales::TfrmARInvoicesFilter *filter = list.filterDialog();
    // Currency 2 is picked once, before the loop; each OK click then applies the same choice.
    filter->cboCurrency->setCurrentIndex(filter->cboCurrency->findData(qlonglong(2)));
    int rows = 0;
    for (auto _ : state) {
        filter->btnOKClick();
        rows = list.tblARInvPOS->recordCount();
        readRetailScreen(*list.tblARInvPOS);
        state.PauseTiming();
        // Clears the filter off the clock, so that the next click again narrows the full list
        // instead of one already filtered.
        list.applyFilter(QString());
        state.ResumeTiming();
    }
    // Odd invoices belong to odd buyers, who pay in currency 2: 50,000 of the 100,000.
    if (rows != retailInvoiceRows / 2)
        state.SkipWithError("the filtered list is not the currency's invoices");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RetailInvoiceListByCurrency)->Unit(benchmark::kMillisecond);

// Asks the grid's model for the amount cell of each row, as painting would, and counts the rows
// that give a value.
int readEditorLines(retail::TfrmARInvoicePOS &f)
{
    const QAbstractItemModel *model = f.DBGrid1->model();
    int read = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, sales::TfrmARInvoice::colExtAmount)).isValid())
            ++read;
    }
    return read;
}

void BM_RetailEditorOpens(benchmark::State &state)
{
    const store::DatabasePtr &db = retailCompany();
    int read = 0;
    for (auto _ : state) {
        retail::TfrmARInvoicePOS f(db);
        if (!f.openInvoice(retailInvoiceId)) {
            state.SkipWithError("no invoice");
            // After SkipWithError the loop has to be left by hand; the library does not stop it.
            break;
        }
        f.RecalcTaxes();
        f.show();
        read = readEditorLines(f);
    }
    state.counters["lines"] = read;
}
BENCHMARK(BM_RetailEditorOpens)->Unit(benchmark::kMillisecond);

void BM_RetailEditorCancelRestores(benchmark::State &state)
{
    const store::DatabasePtr &db = retailCompany();
    int restored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs its own editor with fresh edits, since discarding uses them up.
        // Only discardChanges is timed.
        auto f = std::make_unique<retail::TfrmARInvoicePOS>(db);
        f->openInvoice(retailInvoiceId);
        f->RecalcTaxes();
        store::Table &lines = *f->lines();
        for (int i = 0; i < 10; ++i)
            lines.deleteRecord();
        for (int i = 0; i < 5; ++i) {
            lines.append();
            lines.fieldByName(QStringLiteral("ItemID"))->setAsInteger(100 + i);
            lines.fieldByName(QStringLiteral("Quantity"))->setAsFloat(2);
            lines.post();
        }
        // At this point the invoice has 200 - 10 + 5 = 195 lines, and one of them gets a changed
        // quantity.
        lines.last();
        lines.edit();
        lines.fieldByName(QStringLiteral("Quantity"))->setAsFloat(9);
        lines.post();
        state.ResumeTiming();
        f->discardChanges();
        state.PauseTiming();
        // Read before the reset, because lines refers to a table reached through the editor.
        restored = lines.recordCount();
        f.reset();
        // The timer must be running again when the iteration ends, as the next one begins by
        // pausing it.
        state.ResumeTiming();
    }
    if (restored != retailLines)
        state.SkipWithError("the lines were not put back");
    state.counters["lines"] = restored;
}
BENCHMARK(BM_RetailEditorCancelRestores)->Unit(benchmark::kMillisecond);

void BM_RetailEditorStoresALine(benchmark::State &state)
{
    const store::DatabasePtr &db = retailCompany();
    retail::TfrmARInvoicePOS f(db);
    f.openInvoice(retailInvoiceId);
    f.RecalcTaxes();
    store::Table &lines = *f.lines();
    lines.first();
    double quantity = 1;
    for (auto _ : state) {
        lines.edit();
        lines.fieldByName(QStringLiteral("Quantity"))->setAsFloat(quantity);
        lines.post();
        // Quantities run 1 to 9 and start over, so each post stores a value different from the one
        // before it.
        quantity = quantity > 8 ? 1 : quantity + 1;
    }
    // One editor serves the whole loop; its changes are dropped here so that later runs find
    // invoice 0 as seeded.
    f.discardChanges();
}
BENCHMARK(BM_RetailEditorStoresALine)->Unit(benchmark::kMillisecond);

} // namespace
