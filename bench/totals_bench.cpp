// Opening the account totals, the budgets and the ledger history on a company with 200 accounts
// and 100,000 ledger lines: the windows must read only what they show.
#include "ledger/GLBalancesForm.h"
#include "ledger/GLBudgetForm.h"
#include "ledger/GLHistoryForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Query.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

// Both the account loop and the history insert use this count, so each history line refers to an
// account that exists; 100,000 lines over 200 accounts gives 500 apiece.
constexpr int accountCount = 200;
constexpr int historyRows = 100000;

// Builds the company on the first call and hands the same database to later ones. `dir` is
// declared before `db`, so at exit the handle is released before the folder is removed.
store::DatabasePtr company()
{
    static QTemporaryDir dir;
    static store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr d = store::Database::open(dir.path());
        // One transaction spans all the inserts, which spares SQLite a commit for each statement.
        store::Transaction tx(*d);
        for (int a = 1; a <= accountCount; ++a) {
            d->exec(QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, "
                                   "AccountType) VALUES (?, ?, ?, ?)"),
                { a, QString::number(1000 + a), QStringLiteral("科目 %1").arg(a), 1 + a % 5 });
            // The two amounts cancel over the year: account 3 gets 30000 in Amount1 and -30000 in
            // Amount6.
            d->exec(QStringLiteral("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, "
                                   "Amount1, Amount6) VALUES (?, 2024, 'A', ?, ?)"),
                { a, qint64(a) * 10000, qint64(-a) * 10000 });
            for (int year : { 2024, 2025 }) {
                d->exec(QStringLiteral("INSERT INTO GLBudget (GLAccountID, GLYear, ActualBudget, "
                                       "OpeningBal, Amount1) VALUES (?, ?, 'B', ?, ?)"),
                    { a, year, qint64(a) * 10000, qint64(a) * 20000 });
            }
        }
        // The first parameter ends the recursion, the second wraps the account number, so their
        // order matters. Row 5 goes to account 6, period 6, dated 2024-06-15, amount 10000,
        // voucher 1. Integer division puts rows 4 to 7 in voucher 1, where the alternating signs
        // sum to zero.
        d->exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType, "
                "JVNumber, TransDate, Amount, JVID) SELECT i, 1 + i % ?, 2024, 1 + i % 12, '总账', "
                "'凭证', i / 4, printf('2024-%02d-15', 1 + i % 12), CASE i % 2 WHEN 1 THEN 10000 "
                "ELSE -10000 END, i / 4 FROM n"),
            { historyRows, accountCount });
        tx.commit();
        return d;
    }();
    return db;
}

void BM_OpenAccountTotals(benchmark::State &state)
{
    // Fetched ahead of the loop so that making the company stays out of the timing.
    store::DatabasePtr db = company();
    for (auto _ : state) {
        // Made and destroyed within each iteration, so the figure includes closing the window as
        // well as opening it.
        ledger::TfrmGLBalances window(db);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.qryGLAccnt->recordCount());
    }
}
BENCHMARK(BM_OpenAccountTotals)->Unit(benchmark::kMillisecond);

void BM_OpenBudgets(benchmark::State &state)
{
    store::DatabasePtr db = company();
    for (auto _ : state) {
        ledger::TfrmGLBudget window(db);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.qryGLAccnt->recordCount());
    }
}
BENCHMARK(BM_OpenBudgets)->Unit(benchmark::kMillisecond);

void BM_OpenLedgerHistory(benchmark::State &state)
{
    store::DatabasePtr db = company();
    for (auto _ : state) {
        ledger::TfrmGLHistory window(db);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.tblGLHist->position());
    }
}
BENCHMARK(BM_OpenLedgerHistory)->Unit(benchmark::kMillisecond);

void BM_ScrollLedgerHistoryToTheEnd(benchmark::State &state)
{
    store::DatabasePtr db = company();
    // Opened once outside the loop: only the moves and the event handling after them are timed.
    ledger::TfrmGLHistory window(db);
    window.show();
    for (auto _ : state) {
        window.tblGLHist->last();
        // Going back to the first row gives the next iteration the same distance to travel.
        window.tblGLHist->first();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ScrollLedgerHistoryToTheEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Strips the flags it knows from argv, so whatever remains is reported as unrecognized and
    // ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
