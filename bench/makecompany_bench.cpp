// A generated company through the program's own routines against the same rows
// written with plain SQLite.
//   MakeCompany/N: build/tools/make_company DIR --generate N --post, run as a
//     process (creation, every generator, every posting); wall time, and in
//     cpu_seconds the processor time (user and system) the process used.
//   SameInsertsRaw/N: the rows that company ends with, inserted table by table
//     into a freshly created company through bare SQLite calls (one prepared
//     INSERT per table, one transaction per table, the store's WAL and sync
//     settings). Reading the rows from the made company is left out of the
//     timing. This is the floor: it writes every row once, where the program
//     also reads, checks, updates totals and commits postings in batches.
//     cpu_seconds is the processor time of the timed inserts. Reports
//     make_company's time over it (goal: within 2x), wall time in
//     make_company/raw and processor time in make_company/raw_cpu: on a loaded
//     machine the wall times swing with what else runs, the processor times
//     much less.
// Run with --benchmark_filter=/10000/ for a quick look; /100000/ takes minutes.
#include "store/Company.h"
#include "store/Database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

struct Made
{
    std::unique_ptr<QTemporaryDir> dir;
    double seconds = 0;
    double cpuSeconds = 0;
};

// Processor time (user and system) of the children waited for so far.
double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds
        = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time of this thread, which runs the raw inserts.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::map<int, Made> &made()
{
    static std::map<int, Made> m;
    return m;
}

QString makeCompanyProgram()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../tools/make_company"));
}

void BM_MakeCompany(benchmark::State &state)
{
    const int size = int(state.range(0));
    for (auto _ : state) {
        Made m;
        m.dir = std::make_unique<QTemporaryDir>();
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = childrenCpuSeconds();
        run.start(makeCompanyProgram(),
            { m.dir->path(), QStringLiteral("--generate"), QString::number(size),
                QStringLiteral("--post") });
        if (!run.waitForFinished(-1) || run.exitCode() != 0) {
            state.SkipWithError("make_company failed");
            return;
        }
        m.seconds = double(clock.nsecsElapsed()) / 1e9;
        m.cpuSeconds = childrenCpuSeconds() - cpuBefore;
        made()[size] = std::move(m);
    }
    state.counters["seconds"] = made()[size].seconds;
    state.counters["cpu_seconds"] = made()[size].cpuSeconds;
}
BENCHMARK(BM_MakeCompany)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3_stmt *prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return st;
}

struct Inserted
{
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 rows = 0;
};

// Inserts every row of the company in `source` into the fresh company in
// `target`; returns the seconds (wall and processor) spent inserting and the
// rows inserted.
Inserted insertSameRows(const QString &source, const QString &target)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(store::Database::companyFile(target)).constData(), &db,
        SQLITE_OPEN_READWRITE, nullptr);
    exec(db,
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;"
        " PRAGMA foreign_keys=OFF");
    const QString attach = QStringLiteral("ATTACH DATABASE '%1' AS src")
                               .arg(store::Database::companyFile(source).replace("'", "''"));
    exec(db, attach.toUtf8().constData());
    QStringList tables;
    {
        sqlite3_stmt *st = prepare(db,
            QStringLiteral("SELECT name FROM src.sqlite_master WHERE type = 'table'"
                           " AND name NOT LIKE 'sqlite_%' ORDER BY rootpage"));
        while (sqlite3_step(st) == SQLITE_ROW)
            tables.append(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
    }
    constexpr int chunk = 20000;
    Inserted done;
    QElapsedTimer clock;
    double cpu = 0;
    // The timed sections: each starts both clocks and adds what they ran.
    const auto start = [&] {
        clock.start();
        cpu = threadCpuSeconds();
    };
    const auto stop = [&] {
        done.seconds += double(clock.nsecsElapsed()) / 1e9;
        done.cpuSeconds += threadCpuSeconds() - cpu;
    };
    for (const QString &table : tables) {
        exec(db, QStringLiteral("DELETE FROM main.\"%1\"").arg(table).toUtf8().constData());
        sqlite3_stmt *read = prepare(db,
            QStringLiteral(
                "SELECT rowid, * FROM src.\"%1\" WHERE rowid > ? ORDER BY rowid LIMIT %2")
                .arg(table)
                .arg(chunk));
        const int columns = sqlite3_column_count(read) - 1;
        QStringList marks;
        for (int c = 0; c < columns; ++c)
            marks.append(QStringLiteral("?"));
        sqlite3_stmt *insert = prepare(
            db, QStringLiteral("INSERT INTO main.\"%1\" VALUES (%2)").arg(table, marks.join(',')));
        start();
        exec(db, "BEGIN IMMEDIATE");
        stop();
        qint64 after = 0;
        std::vector<sqlite3_value *> values;
        for (;;) {
            // Read a chunk (not timed), then insert it (timed).
            values.clear();
            sqlite3_bind_int64(read, 1, after);
            while (sqlite3_step(read) == SQLITE_ROW) {
                after = sqlite3_column_int64(read, 0);
                for (int c = 1; c <= columns; ++c)
                    values.push_back(sqlite3_value_dup(sqlite3_column_value(read, c)));
            }
            sqlite3_reset(read);
            if (values.empty())
                break;
            start();
            for (size_t i = 0; i < values.size(); i += size_t(columns)) {
                for (int c = 0; c < columns; ++c)
                    sqlite3_bind_value(insert, c + 1, values[i + size_t(c)]);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    throw std::runtime_error(sqlite3_errmsg(db));
                sqlite3_reset(insert);
                ++done.rows;
            }
            stop();
            for (sqlite3_value *v : values)
                sqlite3_value_free(v);
        }
        start();
        exec(db, "COMMIT");
        stop();
        sqlite3_finalize(read);
        sqlite3_finalize(insert);
    }
    exec(db, "DETACH DATABASE src");
    sqlite3_close(db);
    return done;
}

void BM_SameInsertsRaw(benchmark::State &state)
{
    const int size = int(state.range(0));
    auto it = made().find(size);
    if (it == made().end()) {
        state.SkipWithError("run MakeCompany with the same size first");
        for (auto _ : state) { }
        return;
    }
    Inserted done;
    for (auto _ : state) {
        QTemporaryDir target;
        store::createCompanyTables(target.path());
        store::Database::closeAll(target.path());
        done = insertSameRows(it->second.dir->path(), target.path());
        state.SetIterationTime(done.seconds);
    }
    state.counters["rows"] = double(done.rows);
    state.counters["seconds"] = done.seconds;
    state.counters["cpu_seconds"] = done.cpuSeconds;
    state.counters["make_company/raw"] = it->second.seconds / done.seconds;
    state.counters["make_company/raw_cpu"] = it->second.cpuSeconds / done.cpuSeconds;
}
BENCHMARK(BM_SameInsertsRaw)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
