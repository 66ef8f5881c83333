// Opening a list grid over 100,000 ledger history rows and moving to the last row, as a user
// pressing Ctrl+End in a long list. Goals: under 100 ms to the first paint, without reading the
// whole table, and a process peak memory under 150 MB.
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int historyRows = 100000;

// Rows the engine hands out on the company's connection.
qint64 engineRows = 0;
int countRow(unsigned, void *, void *, void *)
{
    ++engineRows;
    return 0;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

// A company with `historyRows` ledger history rows, made once.
const store::DatabasePtr &company()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType, "
            "JVNumber, TransDate, Amount, TransDescription) "
            "SELECT i, 1 + i % 50, 2024, 1 + i % 12, 'AR', 'INV', i, "
            "date('2024-01-01', '+' || (i % 365) || ' days'), (i % 1000) * 12345, "
            "printf('销售单据 %06d 的凭证摘要', i) FROM n")
                         .arg(historyRows));
        return opened;
    }();
    return db;
}

// Arg: 0 reads the table in key order, 1 in the ledger history's composite index.
void BM_OpenGridAtLastRow(benchmark::State &state)
{
    const store::DatabasePtr &db = company();
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_ROW, countRow, nullptr);
    engineRows = 0;
    int shownRows = 0;
    for (auto _ : state) {
        store::Table history(db, QStringLiteral("GLHist"));
        if (state.range(0) == 1)
            history.setIndexName(QStringLiteral("GLAccountIDPeriodSourceJV"));
        history.open();
        ui::DataSource source(&history);
        ui::DbGrid grid(&source);
        grid.setReadOnly(true);
        grid.setColumns({ { QStringLiteral("GLAccountID"), QStringLiteral("科目"), 60 },
            { QStringLiteral("GLPeriod"), QStringLiteral("月份"), 40 },
            { QStringLiteral("JVNumber"), QStringLiteral("凭证号"), 60 },
            { QStringLiteral("TransDate"), QStringLiteral("日期"), 80 },
            { QStringLiteral("Amount"), QStringLiteral("金额"), 100,
                QStringLiteral("#,###,##0.00;(#,###,##0.00)") },
            { QStringLiteral("TransDescription"), QStringLiteral("摘要"), 240 } });
        grid.resize(800, 600);
        grid.show();
        const int last = grid.model()->rowCount() - 1;
        grid.setCurrentIndex(grid.model()->index(last, 0));
        benchmark::DoNotOptimize(grid.grab()); // the first paint, at the last row
        shownRows = static_cast<int>(grid.datasetModel()->rowsRead());
        if (history.recNo() != historyRows)
            state.SkipWithError("the dataset is not at the last row");
    }
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
    state.counters["engineRows/open"] = static_cast<double>(engineRows) / state.iterations();
    state.counters["rowsPainted"] = shownRows;
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_OpenGridAtLastRow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Widgets paint without a screen.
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
