// Reports beside their queries. The demo sales list: preparing a 2,000-row grouped list and
// writing it as a PDF. The company reports: a company made by the tools' generators with
// `companySize` (25,000) items, customers and purchase receipts and as many vouchers, everything
// posted; each report's query alone (open and read every field of every row) beside the whole
// report (query and pages), so the ratio of the two is the cost of laying out the pages. The goal
// is at most 1.5 times the query. VELMORA_REPORT_BENCH_SIZE sets another size.
#include "support/DemoReport.h"

#include "core/PartyHistory.h"
#include "core/PostingRun.h"
#include "generate/Generator.h"
#include "generate/JVGenerator.h"
#include "inventory/InvHistoryReport.h"
#include "inventory/StockPosting.h"
#include "inventory/ValueReport.h"
#include "ledger/GLHistoryReport.h"
#include "ledger/GeneralLedger.h"
#include "ledger/GeneralLedgerReport.h"
#include "ledger/JVPosting.h"
#include "ledger/TrialBalance.h"
#include "ledger/TrialBalanceReport.h"
#include "payables/APHistory.h"
#include "report/PreviewWindow.h"
#include "sales/ARStatements.h"
#include "sales/ARStatementsReport.h"
#include "store/BatchRun.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void BM_PrepareGroupedList(benchmark::State &state)
{
    const auto rows = testsupport::demoSalesRows(static_cast<int>(state.range(0)));
    testsupport::DemoSalesList list(rows.get());
    int pages = 0;
    for (auto _ : state)
        pages = list.prepare().pageCount();
    state.counters["pages"] = pages;
    state.counters["rows/s"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareGroupedList)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SaveGroupedListAsPdf(benchmark::State &state)
{
    const auto rows = testsupport::demoSalesRows(static_cast<int>(state.range(0)));
    testsupport::DemoSalesList list(rows.get());
    const report::PreparedReport &pages = list.prepare();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state) {
        if (!report::savePdf(pages, file))
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["pages"] = pages.pageCount();
    state.counters["KiB"] = static_cast<double>(QFileInfo(file).size()) / 1024.0;
}
BENCHMARK(BM_SaveGroupedListAsPdf)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PrepareAndSaveAsPdf(benchmark::State &state)
{
    const auto rows = testsupport::demoSalesRows(static_cast<int>(state.range(0)));
    testsupport::DemoSalesList list(rows.get());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state)
        report::savePdf(list.prepare(), file);
}
BENCHMARK(BM_PrepareAndSaveAsPdf)->Arg(2000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The generated company.

int companySize()
{
    bool ok = false;
    const int size = qEnvironmentVariableIntValue("VELMORA_REPORT_BENCH_SIZE", &ok);
    return ok && size > 0 ? size : 25000;
}

// VELMORA_REPORT_BENCH_DIR keeps the company in that folder, made on the first run and opened
// by the next ones, so a change can be measured without making the company again.
QString companyFolder()
{
    static QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("VELMORA_REPORT_BENCH_DIR");
    return kept.isEmpty() ? temporary.path() : kept;
}

const store::DatabasePtr &company()
{
    static const store::DatabasePtr db = [] {
        const int size = companySize();
        const QString folder = companyFolder();
        const QString made = QDir(folder).filePath(QStringLiteral("made-%1").arg(size));
        if (QFileInfo::exists(made))
            return store::Database::open(folder);
        std::fprintf(stderr, "making a company of %d items and vouchers...\n", size);
        QDir().mkpath(folder);
        store::createCompanyTables(folder);
        store::DatabasePtr company = store::Database::open(folder);
        store::setBatchLength(*company, 30000);
        generate::Context context;
        context.db = company;
        context.size = size;
        for (const generate::Generator &g : generate::generators())
            g.run(context);
        // The generators write one voucher for every twenty items; the ledger reports want as
        // many as items.
        ledger::VoucherGeneration vouchers;
        vouchers.seed = 44;
        ledger::generateVouchers(*company, size - std::max(3, size / 20), vouchers);
        if (const auto e = ledger::postUnpostedVouchers(*company).error)
            throw *e;
        const inventory::ReceiptFamily &receipts = inventory::purchaseReceipts();
        if (const auto e
            = core::runPosting(*company, *inventory::receiptPosting(*company, receipts),
                inventory::unpostedDocuments(*company, receipts))
                  .error)
            throw *e;
        QFile marker(made);
        marker.open(QIODevice::WriteOnly);
        return company;
    }();
    return db;
}

int fiscalYear()
{
    return generate::firstValue(*company(), QStringLiteral("SELECT FiscalYear FROM Company"))
        .toInt();
}

// Every field of every row, as a report reads them.
qint64 readAll(store::Dataset &ds)
{
    qint64 cells = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        for (const store::Field *f : ds.fields()) {
            benchmark::DoNotOptimize(f->value());
            ++cells;
        }
    }
    return cells;
}

void pagesCounter(benchmark::State &state, int pages)
{
    state.counters["pages"] = pages;
}

// The stock value report by type, item and warehouse over every stock row. Its query: the
// whole result copied and valued, every field of every row read (the report reads its first
// pages from the query's first block, the rest from that copy).
void BM_StockValueQuery(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    for (auto _ : state) {
        auto rpt = inventory::makeValueReport(db, inventory::ValueReportKind::ByTypeItemWhse);
        benchmark::DoNotOptimize(readAll(rpt->wholeResult()));
    }
}
BENCHMARK(BM_StockValueQuery)->Unit(benchmark::kMillisecond);

void BM_StockValueReport(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    int pages = 0;
    for (auto _ : state) {
        auto rpt = inventory::makeValueReport(db, inventory::ValueReportKind::ByTypeItemWhse);
        rpt->open();
        pages = rpt->prepare().pageCount();
    }
    pagesCounter(state, pages);
}
BENCHMARK(BM_StockValueReport)->Unit(benchmark::kMillisecond);

// The stock value report by item (summed over the warehouses).
void BM_StockValueByItemQuery(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    for (auto _ : state) {
        auto rpt = inventory::makeValueReport(db, inventory::ValueReportKind::ByItem);
        benchmark::DoNotOptimize(readAll(rpt->wholeResult()));
    }
}
BENCHMARK(BM_StockValueByItemQuery)->Unit(benchmark::kMillisecond);

void BM_StockValueByItemReport(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    int pages = 0;
    for (auto _ : state) {
        auto rpt = inventory::makeValueReport(db, inventory::ValueReportKind::ByItem);
        rpt->open();
        pages = rpt->prepare().pageCount();
    }
    pagesCounter(state, pages);
}
BENCHMARK(BM_StockValueByItemReport)->Unit(benchmark::kMillisecond);

// The trial balance and the general ledger of period 6: their queries compute the figures the
// report then walks in memory. The trial balance of one run is freed once the next is made:
// freed at the end of its own run, its few megabytes left the heap (the top trimmed) and the next
// run faulted them in afresh, so that page faults made up much of the query's time and it
// measured slower than the whole report. Each run still reads, computes, sorts and frees a whole
// trial balance.
void BM_TrialBalanceQuery(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    const int year = fiscalYear();
    ledger::TrialBalance last;
    for (auto _ : state) {
        last = ledger::computeTrialBalance(*db, year, 6);
        benchmark::DoNotOptimize(last.rows.size());
    }
}
BENCHMARK(BM_TrialBalanceQuery)->Unit(benchmark::kMillisecond);

void BM_TrialBalanceReport(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    const int year = fiscalYear();
    int pages = 0;
    for (auto _ : state) {
        ledger::TrptTrialBalance rpt(db, 6, year);
        pages = rpt.prepare().pageCount();
    }
    pagesCounter(state, pages);
}
BENCHMARK(BM_TrialBalanceReport)->Unit(benchmark::kMillisecond);

void BM_GeneralLedgerQuery(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    const int year = fiscalYear();
    for (auto _ : state)
        benchmark::DoNotOptimize(ledger::computeGeneralLedger(*db, year, 6).size());
}
BENCHMARK(BM_GeneralLedgerQuery)->Unit(benchmark::kMillisecond);

void BM_GeneralLedgerReport(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    const int year = fiscalYear();
    int pages = 0;
    for (auto _ : state) {
        ledger::TrptGeneralLedger rpt(db, 6, year);
        pages = rpt.prepare().pageCount();
    }
    pagesCounter(state, pages);
}
BENCHMARK(BM_GeneralLedgerReport)->Unit(benchmark::kMillisecond);

// The ledger history of every row and the stock history of every movement.
void BM_GLHistoryQuery(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    for (auto _ : state) {
        store::Table accounts(db, QStringLiteral("GLAccnt"));
        store::Table hist(db, QStringLiteral("GLHist"));
        ledger::setUpHistoryTable(hist, accounts, QStringLiteral("dd mmm yy"));
        accounts.open();
        hist.open();
        benchmark::DoNotOptimize(readAll(hist));
    }
}
BENCHMARK(BM_GLHistoryQuery)->Unit(benchmark::kMillisecond);

void BM_GLHistoryReport(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    int pages = 0;
    for (auto _ : state) {
        ledger::TrptGLHistory rpt(db, {});
        pages = rpt.prepare().pageCount();
    }
    pagesCounter(state, pages);
}
BENCHMARK(BM_GLHistoryReport)->Unit(benchmark::kMillisecond);

void BM_StockHistoryQuery(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    for (auto _ : state) {
        store::Table items(db, QStringLiteral("Item"));
        store::Table warehouses(db, QStringLiteral("Warehse"));
        store::Table hist(db, QStringLiteral("IHist"));
        inventory::setUpStockHistoryTable(hist, items, warehouses, QStringLiteral("dd mmm yy"));
        items.open();
        warehouses.open();
        hist.open();
        benchmark::DoNotOptimize(readAll(hist));
    }
}
BENCHMARK(BM_StockHistoryQuery)->Unit(benchmark::kMillisecond);

void BM_StockHistoryReport(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    int pages = 0;
    for (auto _ : state) {
        inventory::TrptInvHistory rpt(db, QString());
        pages = rpt.prepare().pageCount();
    }
    pagesCounter(state, pages);
}
BENCHMARK(BM_StockHistoryReport)->Unit(benchmark::kMillisecond);

// The receivables and payables histories of the month with the most invoices, over every
// party: their queries (the month's documents and payments, each joined to its party) beside the
// whole report.
core::PartyHistoryChoice busiestMonth(const core::PartyHistoryTables &tables)
{
    core::PartyHistoryChoice choice;
    store::Statement st = company()->prepare(
        QStringLiteral("SELECT GLPeriod, GLYear FROM %1 WHERE GLPeriod IS NOT NULL GROUP BY "
                       "GLPeriod, GLYear ORDER BY COUNT(*) DESC, GLYear, GLPeriod")
            .arg(tables.documentTable));
    if (st.step()) {
        choice.period = int(st.columnInt64(0));
        choice.year = int(st.columnInt64(1));
    }
    return choice;
}

// Every cell of every row of the statement.
qint64 readStatement(store::Statement &st)
{
    qint64 cells = 0;
    while (st.step()) {
        for (int c = 0; c < st.columnCount(); ++c) {
            benchmark::DoNotOptimize(st.column(c));
            ++cells;
        }
    }
    return cells;
}

void historyQueries(benchmark::State &state, const core::PartyHistoryTables &t)
{
    const store::DatabasePtr &db = company();
    const core::PartyHistoryChoice choice = busiestMonth(t);
    const auto month = [&](const QString &table, const QString &number, const QString &date,
                           const QString &amount, const QString &notVoid) {
        store::Statement st = db->prepare(
            QStringLiteral("SELECT D.%1, D.%2, D.%3, D.%4, P.%5, P.%6 FROM %7 D INNER JOIN %8 P "
                           "ON P.%1 = D.%1 WHERE D.GLPeriod = ? AND D.GLYear = ? %9"
                           "ORDER BY D.%1, D.%2")
                .arg(t.partyKey, number, date, amount, t.partyNo, t.partyName, table, t.partyTable,
                    notVoid));
        st.bindAll({ choice.period, choice.year });
        return readStatement(st);
    };
    const QString notVoid = t.paymentVoid.isEmpty()
        ? QString()
        : QStringLiteral("AND (D.%1 IS NULL OR D.%1 = 0) ").arg(t.paymentVoid);
    for (auto _ : state) {
        month(t.documentTable, t.documentNo, t.documentDate, t.documentAmount, QString());
        month(t.paymentTable, t.paymentNo, t.paymentDate, t.paymentAmount, notVoid);
    }
}

void historyReport(benchmark::State &state, const core::PartyHistoryTables &tables)
{
    const store::DatabasePtr &db = company();
    const core::PartyHistoryChoice choice = busiestMonth(tables);
    int pages = 0;
    for (auto _ : state) {
        core::PartyHistoryReport rpt(db, tables, choice);
        pages = rpt.prepare().pageCount();
    }
    pagesCounter(state, pages);
}

void BM_ReceivablesHistoryQuery(benchmark::State &state)
{
    historyQueries(state, core::customerHistoryTables());
}
BENCHMARK(BM_ReceivablesHistoryQuery)->Unit(benchmark::kMillisecond);

void BM_ReceivablesHistoryReport(benchmark::State &state)
{
    historyReport(state, core::customerHistoryTables());
}
BENCHMARK(BM_ReceivablesHistoryReport)->Unit(benchmark::kMillisecond);

void BM_PayablesHistoryQuery(benchmark::State &state)
{
    historyQueries(state, payables::vendorHistoryTables());
}
BENCHMARK(BM_PayablesHistoryQuery)->Unit(benchmark::kMillisecond);

void BM_PayablesHistoryReport(benchmark::State &state)
{
    historyReport(state, payables::vendorHistoryTables());
}
BENCHMARK(BM_PayablesHistoryReport)->Unit(benchmark::kMillisecond);

// The customer statements of every customer that gets one, as of the end of the fiscal year:
// the statements' query and the currencies (every cell) beside the whole report.
sales::StatementChoice statementChoice()
{
    sales::StatementChoice choice;
    choice.asOf = QDate(fiscalYear(), 12, 31);
    return choice;
}

void BM_StatementsQuery(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    store::Query lines(db);
    lines.setSql(sales::statementQueryLines(statementChoice()));
    const QString sql = lines.translatedSql();
    for (auto _ : state) {
        store::Statement currencies
            = db->prepare(QStringLiteral("SELECT CurrencyID, CurrencyName FROM Currency"));
        readStatement(currencies);
        store::Statement st = db->prepare(sql);
        benchmark::DoNotOptimize(readStatement(st));
    }
}
BENCHMARK(BM_StatementsQuery)->Unit(benchmark::kMillisecond);

void BM_StatementsReport(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    const sales::StatementChoice choice = statementChoice();
    int pages = 0;
    for (auto _ : state) {
        sales::TrptARStatements rpt(db, choice);
        pages = rpt.prepare().pageCount();
    }
    pagesCounter(state, pages);
}
BENCHMARK(BM_StatementsReport)->Unit(benchmark::kMillisecond);

// A preview shows the first page of a long list while the rest waits to be looked at: the
// ledger history and the stock history of every row (about 1,800 and 2,000 pages at the default
// size), and the stock value report, whose first page costs its query's first block.
template <class Make> void firstPage(benchmark::State &state, Make make)
{
    int pages = 0;
    for (auto _ : state) {
        const auto lazy = report::Report::prepareLazily(make());
        pages = lazy->pageCount();
    }
    state.counters["first pages"] = pages;
    // The length of the whole list, once, outside the timing.
    const auto whole = report::Report::prepareLazily(make());
    whole->finish();
    state.counters["pages"] = whole->pageCount();
}

void BM_GLHistoryFirstPage(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    firstPage(state,
        [&] { return std::make_shared<ledger::TrptGLHistory>(db, ledger::BoundCondition {}); });
}
BENCHMARK(BM_GLHistoryFirstPage)->Unit(benchmark::kMillisecond);

void BM_StockHistoryFirstPage(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    firstPage(state, [&] { return std::make_shared<inventory::TrptInvHistory>(db, QString()); });
}
BENCHMARK(BM_StockHistoryFirstPage)->Unit(benchmark::kMillisecond);

void BM_StockValueFirstPage(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    firstPage(state, [&] {
        std::shared_ptr<inventory::ValueReport> rpt
            = inventory::makeValueReport(db, inventory::ValueReportKind::ByTypeItemWhse);
        rpt->open();
        return rpt;
    });
}
BENCHMARK(BM_StockValueFirstPage)->Unit(benchmark::kMillisecond);

// What the user waits for: the preview window shown with its first page painted, the report
// laid out lazily behind it. The trial balance and the stock value by item are lists of about
// 1,800 pages on a company of 100,000; the ledger history and the stock value by type, item and
// warehouse about 7,000.
template <class Make> void previewFirstPage(benchmark::State &state, Make make)
{
    int pages = 0;
    for (auto _ : state) {
        report::PreviewWindow window(report::Report::prepareLazily(make()));
        window.show();
        benchmark::DoNotOptimize(window.view()->widget()->grab());
        pages = window.view()->pageCount();
    }
    state.counters["pages laid out"] = pages;
}

void BM_TrialBalancePreview(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    const int year = fiscalYear();
    previewFirstPage(
        state, [&] { return std::make_shared<ledger::TrptTrialBalance>(db, 6, year); });
}
BENCHMARK(BM_TrialBalancePreview)->Unit(benchmark::kMillisecond);

void BM_StockValueByItemPreview(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    previewFirstPage(state, [&] {
        std::shared_ptr<inventory::ValueReport> rpt
            = inventory::makeValueReport(db, inventory::ValueReportKind::ByItem);
        rpt->open();
        return rpt;
    });
}
BENCHMARK(BM_StockValueByItemPreview)->Unit(benchmark::kMillisecond);

void BM_StockValuePreview(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    previewFirstPage(state, [&] {
        std::shared_ptr<inventory::ValueReport> rpt
            = inventory::makeValueReport(db, inventory::ValueReportKind::ByTypeItemWhse);
        rpt->open();
        return rpt;
    });
}
BENCHMARK(BM_StockValuePreview)->Unit(benchmark::kMillisecond);

void BM_GLHistoryPreview(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    previewFirstPage(state,
        [&] { return std::make_shared<ledger::TrptGLHistory>(db, ledger::BoundCondition {}); });
}
BENCHMARK(BM_GLHistoryPreview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Fonts and the PDF writer need a GUI application, not a screen.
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
