// Voucher posting throughput and a trial-balance-shaped read of the account
// totals, on generated companies.
#include "base/Money.h"
#include "generate/JVGenerator.h"
#include "ledger/JVPosting.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int voucherCount = 10000;
constexpr int accountCount = 200;
constexpr int fiscalYear = 2024;

// A company file with 10,000 unposted vouchers of 4 lines on 200 accounts,
// made once; each run works on a fresh copy of it.
const QString &unpostedTemplate()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        store::createCompanyTables(dir.path());
        {
            store::DatabasePtr db = store::Database::open(dir.path());
            ledger::VoucherGeneration g;
            g.year = fiscalYear;
            g.accounts = accountCount;
            ledger::generateVouchers(*db, voucherCount, g);
        } // closing the connection puts everything into the file
        return store::Database::companyFile(dir.path());
    }();
    return file;
}

// A scratch company copied from `templateFile`.
struct Scratch
{
    QTemporaryDir dir;
    store::DatabasePtr db;

    explicit Scratch(const QString &templateFile)
    {
        if (!QFile::copy(templateFile, dir.filePath(QStringLiteral("company.DAT"))))
            throw std::runtime_error("cannot copy the template company");
        db = store::Database::open(dir.path());
    }
};

// The connection's sync level for a run: 1 FULL (what companies run with),
// 0 NORMAL (the former setting), to show what durability costs.
void setSync(store::Database &db, std::int64_t full)
{
    db.execScript(full ? QStringLiteral("PRAGMA synchronous=FULL")
                       : QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// The posting run of the dialog: batches of about 100 ms, each committed. Second arg: the
// vouchers written row by row (0, what the dialog does on SQLite) or a batch's together (1).
void BM_PostVouchersBatch(benchmark::State &state)
{
    const QString &file = unpostedTemplate();
    const auto shape
        = state.range(1) == 1 ? ledger::PostingShape::Sets : ledger::PostingShape::RowByRow;
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<Scratch>(file);
        setSync(*scratch->db, state.range(0));
        state.ResumeTiming();
        const core::PostingResult r
            = core::runPosting(*scratch->db, *ledger::voucherPostingAs(*scratch->db, shape),
                ledger::unpostedVoucherIds(*scratch->db));
        if (r.posted != voucherCount || r.error)
            state.SkipWithError("not every voucher was posted");
        state.PauseTiming();
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * voucherCount);
    state.counters["vouchers/s"]
        = benchmark::Counter(double(voucherCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PostVouchersBatch)
    ->ArgNames({ "full", "sets" })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Args({ 0, 0 })
    ->Args({ 0, 1 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// 1,000 vouchers saved one by one, each its own transaction, as the editor
// saves them.
void BM_SaveVouchersOneByOne(benchmark::State &state)
{
    constexpr int saves = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        store::createCompanyTables(dir.path());
        store::DatabasePtr db = store::Database::open(dir.path());
        setSync(*db, state.range(0));
        ledger::VoucherGeneration g;
        g.year = fiscalYear;
        g.accounts = accountCount;
        ledger::generateVouchers(*db, 1, g);
        state.ResumeTiming();
        for (int i = 0; i < saves; ++i) {
            g.seed = unsigned(i + 2);
            ledger::generateVouchers(*db, 1, g);
        }
        state.PauseTiming();
        db.reset();
        store::Database::closeAll(dir.path());
        state.ResumeTiming();
    }
    state.counters["saves/s"]
        = benchmark::Counter(double(saves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SaveVouchersOneByOne)
    ->ArgName("full")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// A 40,000-voucher posting run while another copy of the program (a forked
// process) saves a customer after another: the other copy's longest wait for
// one save, and the run's throughput.
void BM_PostWhileAnotherCopySaves(benchmark::State &state)
{
    constexpr int vouchers = 40000;
    double longestMs = 0;
    int otherSaves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        store::createCompanyTables(dir.path());
        {
            store::DatabasePtr db = store::Database::open(dir.path());
            ledger::VoucherGeneration g;
            g.year = fiscalYear;
            g.accounts = accountCount;
            ledger::generateVouchers(*db, vouchers, g);
        }
        store::Database::closeAll(dir.path());
        int report[2];
        int stop[2];
        if (::pipe(report) != 0 || ::pipe(stop) != 0)
            throw std::runtime_error("pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            ::close(stop[1]);
            ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
            double longest = 0;
            int count = 0;
            try {
                store::DatabasePtr db = store::Database::open(dir.path());
                char byte = 0;
                while (::read(stop[0], &byte, 1) != 1) {
                    const auto started = std::chrono::steady_clock::now();
                    store::Transaction save(*db);
                    db->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo,"
                                            " CustomerName) VALUES (?, ?, ?)"),
                        { count, QString::number(count), QStringLiteral("客户") });
                    save.commit();
                    longest = std::max(longest,
                        std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now() - started)
                            .count());
                    ++count;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            } catch (const std::exception &e) {
                std::fprintf(stderr, "other copy: %s\n", e.what());
                longest = -1;
            }
            const double out[2] = { longest, double(count) };
            (void)!::write(report[1], out, sizeof out);
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(stop[0]);
        store::DatabasePtr db = store::Database::open(dir.path());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
        const core::PostingResult r = ledger::postUnpostedVouchers(*db);
        state.PauseTiming();
        if (r.posted != vouchers || r.error)
            state.SkipWithError("not every voucher was posted");
        (void)!::write(stop[1], "s", 1);
        double in[2] = { -1, 0 };
        (void)!::read(report[0], in, sizeof in);
        ::waitpid(child, nullptr, 0);
        ::close(report[0]);
        ::close(stop[1]);
        if (in[0] < 0)
            state.SkipWithError("the other copy's save failed");
        longestMs = std::max(longestMs, in[0]);
        otherSaves += int(in[1]);
        db.reset();
        store::Database::closeAll(dir.path());
        state.ResumeTiming();
    }
    state.counters["vouchers/s"]
        = benchmark::Counter(double(vouchers), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["other copy longest wait ms"] = longestMs;
    state.counters["other copy saves"] = otherSaves;
}
BENCHMARK(BM_PostWhileAnotherCopySaves)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Each voucher committed on its own (postVoucher outside any transaction),
// what a caller gets that posts one voucher at a time.
void BM_PostVouchersEachCommitted(benchmark::State &state)
{
    const QString &file = unpostedTemplate();
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<Scratch>(file);
        const std::vector<qint64> ids = ledger::unpostedVoucherIds(*scratch->db);
        state.ResumeTiming();
        for (qint64 id : ids)
            ledger::postVoucher(*scratch->db, id);
        state.PauseTiming();
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * voucherCount);
    state.counters["vouchers/s"]
        = benchmark::Counter(double(voucherCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PostVouchersEachCommitted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The posting's writes in plain SQL, for comparison: in one transaction, for each unposted
// voucher in JVID order its lines read, one history row per line, the period total of each line
// upserted and the voucher flagged posted. Returns the vouchers posted; `nextId` is the next
// GLHistID and moves on.
int postInPlainSql(sqlite3 *db, qint64 *nextId)
{
    const auto prepare = [db](const QString &sql) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        return st;
    };
    const auto step = [db](sqlite3_stmt *st) {
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        return rc == SQLITE_ROW;
    };
    sqlite3_stmt *vouchers = prepare(QStringLiteral(
        "SELECT JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate, TransDescription"
        " FROM JV WHERE Posted = 0 OR Posted IS NULL ORDER BY JVID"));
    sqlite3_stmt *lines = prepare(
        QStringLiteral("SELECT GLAccountID, GLAmount FROM JVDet WHERE JVID = ? ORDER BY Seq"));
    sqlite3_stmt *history = prepare(QStringLiteral(
        "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType,"
        " JVNumber, TransDate, Amount, TransDescription, JVID)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    std::array<sqlite3_stmt *, 12> totals {};
    for (int p = 1; p <= 12; ++p)
        totals[size_t(p - 1)] = prepare(
            QStringLiteral("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, Amount%1)"
                           " VALUES (?1, ?2, 'A', ?3) ON CONFLICT (GLAccountID, GLYear)"
                           " DO UPDATE SET Amount%1 = coalesce(Amount%1, 0) + ?3")
                .arg(p));
    sqlite3_stmt *flag = prepare(QStringLiteral("UPDATE JV SET Posted = 1 WHERE JVID = ?"));
    int posted = 0;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    while (step(vouchers)) {
        const qint64 jvId = sqlite3_column_int64(vouchers, 0);
        const int period = sqlite3_column_int(vouchers, 2);
        sqlite3_bind_int64(lines, 1, jvId);
        while (step(lines)) {
            // The header's columns 1 to 7 (year, period, number, source, type, date,
            // description) go where the history row has them.
            static constexpr int headerParameter[] = { 0, 3, 4, 7, 5, 6, 8, 10 };
            sqlite3_bind_int64(history, 1, (*nextId)++);
            sqlite3_bind_value(history, 2, sqlite3_column_value(lines, 0));
            for (int c = 1; c <= 7; ++c)
                sqlite3_bind_value(history, headerParameter[c], sqlite3_column_value(vouchers, c));
            sqlite3_bind_value(history, 9, sqlite3_column_value(lines, 1));
            sqlite3_bind_int64(history, 11, jvId);
            step(history);
            sqlite3_reset(history);
            sqlite3_stmt *total = totals[size_t(std::clamp(period, 1, 12) - 1)];
            sqlite3_bind_value(total, 1, sqlite3_column_value(lines, 0));
            sqlite3_bind_value(total, 2, sqlite3_column_value(vouchers, 1));
            sqlite3_bind_value(total, 3, sqlite3_column_value(lines, 1));
            step(total);
            sqlite3_reset(total);
        }
        sqlite3_reset(lines);
        sqlite3_bind_int64(flag, 1, jvId);
        step(flag);
        sqlite3_reset(flag);
        ++posted;
    }
    sqlite3_reset(vouchers);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (sqlite3_stmt *st : totals)
        sqlite3_finalize(st);
    for (sqlite3_stmt *st : { vouchers, lines, history, flag })
        sqlite3_finalize(st);
    return posted;
}

// Posting into a long history: 1,000 new vouchers posted at a time until the
// company holds 100,000 posted ones. Reports the first and the last runs'
// times (median of five each) and their ratio (goal: at most 1.5). Between
// runs the program would be idle, which is when the store checkpoints; the
// benchmark says so with endOfRun(), outside the timing. Argument 0 runs the
// same with the engine's defaults (8 MiB page cache, the automatic
// checkpoint inside the commit that fills the log) for comparison. The
// second argument says how the runs are dated: 1, as a company's year goes
// by (run k falls in the period k * 12 / 100 leads to, so the history grows
// at its end as it does in use); 0, every run spread over all twelve periods,
// the worst case, in which each run's rows land in every account's every
// period of the GLHist indexes. The third argument, 1, does the runs' writes in plain SQL on the
// same connection instead (postInPlainSql): how much of the growth is the engine's own.
void BM_PostIntoLongHistory(benchmark::State &state)
{
    constexpr int runs = 100;
    constexpr int perRun = 1000;
    const bool engineDefaults = state.range(0) == 0;
    const bool chronological = state.range(1) == 1;
    const bool plainSql = state.range(2) == 1;
    qint64 nextId = 1;
    QList<double> ms;
    QList<double> cpuMs; // the posting thread's processor time: without the waits for the disk
    const auto threadCpuMs = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        QTemporaryDir dir;
        store::createCompanyTables(dir.path());
        store::DatabasePtr db = store::Database::open(dir.path());
        if (engineDefaults)
            db->execScript("PRAGMA cache_size=-8000; PRAGMA wal_autocheckpoint=1000");
        ms.clear();
        cpuMs.clear();
        for (int run = 0; run < runs; ++run) {
            ledger::VoucherGeneration g;
            g.year = fiscalYear;
            g.accounts = accountCount;
            g.seed = unsigned(run + 1);
            if (chronological)
                g.firstPeriod = g.lastPeriod = 1 + run * 12 / runs;
            ledger::generateVouchers(*db, perRun, g);
            db->endOfRun();
            QElapsedTimer clock;
            clock.start();
            const double cpuStart = threadCpuMs();
            int posted = 0;
            if (plainSql) {
                posted = postInPlainSql(db->handle(), &nextId);
            } else {
                const core::PostingResult r = ledger::postUnpostedVouchers(*db);
                posted = r.error ? -1 : r.posted;
            }
            ms.append(double(clock.nsecsElapsed()) / 1e6);
            cpuMs.append(threadCpuMs() - cpuStart);
            if (posted != perRun)
                state.SkipWithError("not every voucher was posted");
            db->endOfRun();
        }
    }
    // The median of five runs at each end: a single run of 60 to 250 ms moves with whatever
    // else the machine does.
    const auto medianOfFive = [](const QList<double> &times, qsizetype from) {
        QList<double> five = times.mid(from, 5);
        std::sort(five.begin(), five.end());
        return five[2];
    };
    const double first = medianOfFive(ms, 0);
    const double last = medianOfFive(ms, runs - 5);
    state.counters["first_ms"] = first;
    state.counters["last_ms"] = last;
    state.counters["last/first"] = last / first;
    // The same for processor time, which the disk's sync times (the commits' wait for the log to
    // reach the disk) do not sway.
    state.counters["cpu_last/first"] = medianOfFive(cpuMs, runs - 5) / medianOfFive(cpuMs, 0);
}
BENCHMARK(BM_PostIntoLongHistory)
    ->ArgNames({ "tuned", "dated", "plain" })
    ->Args({ 0, 0, 0 })
    ->Args({ 1, 0, 0 })
    ->Args({ 0, 1, 0 })
    ->Args({ 1, 1, 0 })
    ->Args({ 1, 0, 1 })
    ->Args({ 1, 1, 1 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The trial balance's read: every account with its balance at the end of a
// period (opening balance plus the period amounts up to it) for the year.
void BM_TrialBalanceRead(benchmark::State &state)
{
    Scratch scratch(unpostedTemplate());
    ledger::postUnpostedVouchers(*scratch.db);
    const QString sql = QStringLiteral(
        "SELECT a.GLAccountID, a.GLAccount, a.AccountName, a.AccountType,"
        " coalesce(t.OpeningBal, 0), coalesce(t.Amount1, 0), coalesce(t.Amount2, 0),"
        " coalesce(t.Amount3, 0), coalesce(t.Amount4, 0), coalesce(t.Amount5, 0),"
        " coalesce(t.Amount6, 0), coalesce(t.Amount7, 0), coalesce(t.Amount8, 0),"
        " coalesce(t.Amount9, 0), coalesce(t.Amount10, 0), coalesce(t.Amount11, 0),"
        " coalesce(t.Amount12, 0)"
        " FROM GLAccnt a LEFT JOIN GLActual t ON t.GLAccountID = a.GLAccountID AND t.GLYear = ?"
        " ORDER BY a.GLAccount");
    const int throughPeriod = 12;
    int rows = 0;
    for (auto _ : state) {
        store::Statement st = scratch.db->prepare(sql);
        st.bind(1, fiscalYear);
        Money debit, credit;
        rows = 0;
        while (st.step()) {
            Money balance;
            for (int p = 0; p <= throughPeriod; ++p)
                balance += Money::fromRaw(st.columnInt64(4 + p));
            benchmark::DoNotOptimize(st.column(1));
            benchmark::DoNotOptimize(st.column(2));
            (balance.isNegative() ? credit : debit) += balance;
            ++rows;
        }
        if (debit + credit != Money())
            state.SkipWithError("the trial balance does not balance");
        benchmark::DoNotOptimize(debit);
    }
    state.counters["accounts"] = rows;
}
BENCHMARK(BM_TrialBalanceRead)->Unit(benchmark::kMillisecond);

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
