// The financial statement on a company of 200 accounts and 100,000 posted vouchers: computing
// every line's figures and preparing the printed pages.
#include "generate/JVGenerator.h"
#include "ledger/FinancialStmtReport.h"
#include "ledger/JVPosting.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times a financial statement at two depths: the figures of its lines alone, and the whole report
// up to its page count. Both cases call company(), which on first use generates and posts the
// vouchers and then has defineStatement store the statement and a budget. That happens before the
// timed loops, and the cases only ask for figures from the shared database afterwards.
constexpr int voucherCount = 100000;
constexpr int accountCount = 200;
constexpr int year = 2024;

// Twenty detail lines of ten accounts each (5001 to 5200), five subtotals of four detail lines,
// a grand total of all twenty and a heading before each group: 47 lines.
void defineStatement(store::Database &db, const QString &format)
{
    store::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO FStmt (StmtID, StmtTitle, ColumnFormat) VALUES (1, "
                           "'损益表', ?)"),
        { format });
    int seq = 0;
    // Appends a line and returns its number, which the account ranges and total links refer to.
    // The order of the calls is therefore the order of the lines: group 1 takes 1 to 6, group 5
    // takes 25 to 30 and the grand total 31.
    const auto line = [&](const QString &heading, const QString &type) {
        ++seq;
        db.exec(QStringLiteral("INSERT INTO FStmtLin (StmtID, Seq, LineNo, LineHeading, "
                               "LineType) VALUES (1, ?, ?, ?, ?)"),
            { seq, seq, heading, type });
        return seq;
    };
    std::vector<int> groupTotals;
    std::vector<int> details;
    for (int g = 0; g < 5; ++g) {
        line(QStringLiteral("组 %1").arg(g + 1), QStringLiteral("标题"));
        std::vector<int> group;
        for (int d = 0; d < 4; ++d) {
            // Ranges of ten that neither overlap nor leave gaps: g = 1, d = 2 gives 5061 to 5070,
            // and the last one ends at 5200.
            const int first = 5001 + (g * 4 + d) * 10;
            const int s = line(QStringLiteral("明细 %1").arg(first), QStringLiteral("明细"));
            db.exec(QStringLiteral("INSERT INTO FStmtLAc (StmtID, Seq, AccountFrom, AccountTo) "
                                   "VALUES (1, ?, ?, ?)"),
                { s, QString::number(first), QString::number(first + 9) });
            group.push_back(s);
            details.push_back(s);
        }
        const int total = line(QStringLiteral("小计 %1").arg(g + 1), QStringLiteral("合计"));
        // The links wait until here because the subtotal has no number before its own line is
        // added.
        for (int s : group) {
            db.exec(
                QStringLiteral("INSERT INTO FStmtLTo (StmtID, Seq, TotalLineSeq) VALUES (1, ?, ?)"),
                { s, total });
        }
        groupTotals.push_back(total);
    }
    const int grand = line(QStringLiteral("总计"), QStringLiteral("合计"));
    // The grand total takes the detail lines directly and not the subtotals, so each detail is
    // linked to it once.
    for (int s : details) {
        db.exec(QStringLiteral("INSERT INTO FStmtLTo (StmtID, Seq, TotalLineSeq) VALUES (1, ?, ?)"),
            { s, grand });
    }
    // Copies its accounts from GLAccnt, so the accounts must exist before this function runs.
    db.exec(QStringLiteral("INSERT INTO GLBudget (GLAccountID, GLYear, ActualBudget, Amount1, "
                           "Amount2, Amount3) SELECT GLAccountID, ?, 'B', 10000, 20000, 30000 "
                           "FROM GLAccnt"),
        { year });
    tx.commit();
}

store::DatabasePtr company()
{
    // Declared before db, so at exit it is destroyed after it and the directory outlives this
    // reference to the database.
    static QTemporaryDir dir;
    static store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr d = store::Database::open(dir.path());
        ledger::VoucherGeneration g;
        g.year = year;
        g.accounts = accountCount;
        QElapsedTimer timer;
        timer.start();
        ledger::generateVouchers(*d, voucherCount, g);
        const core::PostingResult posted = ledger::postUnpostedVouchers(*d);
        // Goes to stderr, apart from the benchmark's results on stdout; the time covers generating
        // and posting together.
        std::fprintf(stderr, "%d vouchers generated and posted in %.1f s\n", posted.posted,
            timer.elapsed() / 1000.0);
        defineStatement(*d, QStringLiteral("净变: 比较预算"));
        return d;
    }();
    return db;
}

// Repeats the number, title and column format that company() has defineStatement store; change
// them together.
const ledger::StmtChoice kStatement { 1, QStringLiteral("损益表"),
    QStringLiteral("净变: 比较预算") };

void BM_StatementFigures(benchmark::State &state)
{
    store::DatabasePtr db = company();
    for (auto _ : state) {
        // A new computation in each iteration, so that no figures held by the previous object are
        // reused; reading the lines is timed too.
        ledger::StmtComputation c(*db, 1, kStatement.ColumnFormat, 6, year);
        for (const ledger::StmtLine &line : ledger::readStmtLines(*db, 1))
            benchmark::DoNotOptimize(c.lineFigures(line.seq, line.type));
    }
}
BENCHMARK(BM_StatementFigures)->Unit(benchmark::kMillisecond);

void BM_PrepareStatementReport(benchmark::State &state)
{
    store::DatabasePtr db = company();
    for (auto _ : state) {
        ledger::TrptFinancialStmt rpt(db, kStatement, 6, year);
        benchmark::DoNotOptimize(rpt.prepare().pageCount());
    }
}
BENCHMARK(BM_PrepareStatementReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the report is prepared. It also takes Qt's own options out of argv before
    // the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
