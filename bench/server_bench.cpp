// A company on a PostgreSQL server beside the same company on SQLite: posting 10,000 vouchers on
// each, and 2,000 receipts and 1,000 stock counts; four copies at once on the server (one posting,
// three saving new vouchers numbered from JVCtl); two copies both starting a posting run; the
// voucher list over 100,000 vouchers opening.
//
// Needs a server: scripts/pg-test-server.sh start DIR, then VELMORA_TEST_SERVER set to the
// connection text it prints. Without one the server cases are skipped.
//
// Goals: the server within 3x of SQLite per voucher for one copy; with four copies 0 duplicate
// numbers, 0 vouchers posted twice and the savers' longest wait under 200 ms; the second of two
// posting copies meets the lock (the dialog's Cancel/Retry question), never a second run; the
// list open under 100 ms.
#include "core/PostingRun.h"
#include "generate/JVGenerator.h"
#include "inventory/StockCountPosting.h"
#include "inventory/StockPosting.h"
#include "ledger/JVPosting.h"
#include "ledger/JVsForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/LockError.h"
#include "store/LockGuard.h"
#include "store/Transaction.h"
#include "support/TestServer.h"
#include "ui/DbGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::TempServerDatabase;

constexpr int voucherCount = 10000;
constexpr int accountCount = 200;
constexpr int fiscalYear = 2024;
constexpr int listVouchers = 100000;

bool haveServer()
{
    return !testsupport::testServer().isEmpty();
}

// Makes the generated company in `where` (a directory or a connection text): the tables, then
// 10,000 unposted vouchers of 4 lines on 200 accounts, the same vouchers on either back end.
void generateCompany(const QString &where)
{
    store::createCompanyTables(where);
    {
        store::DatabasePtr db = store::Database::open(where);
        ledger::VoucherGeneration g;
        g.year = fiscalYear;
        g.accounts = accountCount;
        ledger::generateVouchers(*db, voucherCount, g);
    }
    store::Database::closeAll(where);
}

const QString &sqliteTemplate()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        generateCompany(dir.path());
        return store::Database::companyFile(dir.path());
    }();
    return file;
}

const TempServerDatabase &serverTemplate()
{
    static const TempServerDatabase made = [] {
        TempServerDatabase db;
        generateCompany(db.connectionText());
        return db;
    }();
    return made;
}

// A fresh copy of the generated company on one back end; where() is its directory or
// connection text.
class Company
{
public:
    explicit Company(bool onServer)
    {
        if (onServer) {
            server_ = std::make_unique<TempServerDatabase>(serverTemplate().name());
            return;
        }
        if (!QFile::copy(sqliteTemplate(), dir_.filePath(QStringLiteral("company.DAT"))))
            throw std::runtime_error("cannot copy the template company");
    }
    ~Company() { store::Database::closeAll(where()); }
    QString where() const { return server_ ? server_->connectionText() : dir_.path(); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TempServerDatabase> server_;
};

double msSince(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
}

// The posting dialog's run: its table locks (JV, then GLActual), then the vouchers that were
// waiting when it opened.
core::PostingResult postAsTheDialog(store::Database &db)
{
    store::TableLockGuard locks(db, { QStringLiteral("JV"), QStringLiteral("GLActual") });
    return ledger::postUnpostedVouchers(db);
}

// The processor time this process has spent, in ms.
double processMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The processor time the server process serving `db` has spent, in ms (0 on SQLite, or when
// its /proc entry cannot be read: a server on another machine).
double serverMs(store::Database &db)
{
    if (db.dialect() != store::Dialect::server)
        return 0;
    store::Statement st = db.prepare(QStringLiteral("SELECT pg_backend_pid()"));
    if (!st.step())
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(st.columnInt64(0)));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 14th and 15th
    // of the whole line.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return 0;
    return (f[11].toDouble() + f[12].toDouble()) * 1e3 / double(::sysconf(_SC_CLK_TCK));
}

// The dialog's run with the vouchers written one at a time, as before sets.
core::PostingResult postRowByRow(store::Database &db)
{
    store::TableLockGuard locks(db, { QStringLiteral("JV"), QStringLiteral("GLActual") });
    return core::runPosting(db, *ledger::voucherPostingAs(db, ledger::PostingShape::RowByRow),
        ledger::unpostedVoucherIds(db));
}

// Args: 0 SQLite, 1 the server; the shape (0 row by row, 1 sets, 2 the dialog's own). One copy
// posts the 10,000 vouchers. cpu_us/voucher counts the program's and the server's processor time.
void BM_PostTenThousand(benchmark::State &state)
{
    const bool onServer = state.range(0) == 1;
    if (onServer && !haveServer()) {
        state.SkipWithError(testsupport::noServerMessage);
        return;
    }
    onServer ? (void)serverTemplate() : (void)sqliteTemplate();
    double cpuMs = 0, serverCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto company = std::make_unique<Company>(onServer);
        store::DatabasePtr db = store::Database::open(company->where());
        const double serverBefore = serverMs(*db);
        const double before = processMs();
        state.ResumeTiming();
        core::PostingResult r;
        if (state.range(1) == 2) {
            r = postAsTheDialog(*db);
        } else {
            if (state.range(1) == 0) {
                r = postRowByRow(*db);
            } else {
                store::TableLockGuard locks(
                    *db, { QStringLiteral("JV"), QStringLiteral("GLActual") });
                r = core::runPosting(*db,
                    *ledger::voucherPostingAs(*db, ledger::PostingShape::Sets),
                    ledger::unpostedVoucherIds(*db));
            }
        }
        state.PauseTiming();
        const double server = serverMs(*db) - serverBefore;
        cpuMs += processMs() - before + server;
        serverCpuMs += server;
        if (r.posted != voucherCount || r.error)
            state.SkipWithError("not every voucher was posted");
        db.reset();
        company.reset();
        state.ResumeTiming();
    }
    state.counters["s/voucher"] = benchmark::Counter(double(voucherCount),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const double runs = double(state.iterations()) * voucherCount;
    state.counters["cpu_us/voucher"] = cpuMs * 1e3 / runs;
    state.counters["server_cpu_us/voucher"] = serverCpuMs * 1e3 / runs;
}
BENCHMARK(BM_PostTenThousand)
    ->ArgNames({ "server", "sets" })
    ->Args({ 0, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Args({ 1, 2 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The same posting done inside the server by one PL/pgSQL block: for each unposted voucher in
// JVID order a subtransaction with the statements the posting sends (the history counter, the
// JV flag, one history row and one totals upsert per line, each INSERT returning its rowid), a
// commit every 150 vouchers (about one 100 ms batch). No client, no protocol, no round trip:
// what the server itself spends on a voucher, the least a posting from the program can cost.
QString postingInsideTheServer()
{
    QString upserts;
    for (int p = 1; p <= 12; ++p) {
        const QString field = QStringLiteral("Amount%1").arg(p);
        upserts += QStringLiteral(
            "%1 v.GLPeriod = %2 THEN"
            " INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, %3)"
            " VALUES (l.GLAccountID, v.GLYear, 'A', l.GLAmount)"
            " ON CONFLICT (GLAccountID, GLYear) DO UPDATE SET %3 = coalesce(GLActual.%3, 0)"
            " + l.GLAmount RETURNING rowid INTO r;\n")
                       .arg(p == 1 ? QStringLiteral("IF") : QStringLiteral("ELSIF"))
                       .arg(p)
                       .arg(field);
    }
    upserts += QStringLiteral("END IF;\n");
    return QStringLiteral(R"(DO $$
DECLARE v record; l record; r bigint; n bigint; lines int; done int := 0;
BEGIN
  SELECT coalesce(max(LastValue), 0) INTO n FROM "_autoinc" WHERE TableName = 'GLHist';
  FOR v IN SELECT JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate, TransDescription
           FROM JV WHERE Posted = 0 OR Posted IS NULL ORDER BY JVID LOOP
    BEGIN
      SELECT count(*) INTO lines FROM JVDet WHERE JVID = v.JVID;
      UPDATE "_autoinc" SET LastValue = n + lines WHERE TableName = 'GLHist';
      UPDATE JV SET Posted = 1 WHERE JVID = v.JVID;
      FOR l IN SELECT GLAccountID, GLAmount FROM JVDet WHERE JVID = v.JVID ORDER BY Seq LOOP
        n := n + 1;
        INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType, JVNumber,
            TransDate, Amount, TransDescription, JVID)
          VALUES (n, l.GLAccountID, v.GLYear, v.GLPeriod, v.Source, v.TransType, v.JVNumber,
            v.TransDate, l.GLAmount, v.TransDescription, v.JVID) RETURNING rowid INTO r;
      END LOOP;
      FOR l IN SELECT GLAccountID, GLAmount FROM JVDet WHERE JVID = v.JVID ORDER BY Seq LOOP
%1
      END LOOP;
    EXCEPTION WHEN numeric_value_out_of_range THEN RAISE;
    END;
    done := done + 1;
    IF done % 150 = 0 THEN COMMIT; END IF;
  END LOOP;
END $$)")
        .arg(upserts);
}

// The server's own share of BM_PostTenThousand/server:1: the block above over a fresh copy of
// the same company.
void BM_PostingInsideTheServer(benchmark::State &state)
{
    if (!haveServer()) {
        state.SkipWithError(testsupport::noServerMessage);
        return;
    }
    (void)serverTemplate();
    const QByteArray block = postingInsideTheServer().toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<TempServerDatabase>(serverTemplate().name());
        PGconn *conn = PQconnectdb(copy->connectionText().toUtf8().constData());
        state.ResumeTiming();
        PGresult *r = PQexec(conn, block.constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        state.PauseTiming();
        if (!ok)
            state.SkipWithError(PQresultErrorMessage(r));
        PQclear(r);
        r = PQexec(conn, "SELECT count(*) FROM JV WHERE Posted = 1");
        if (ok && QByteArray(PQgetvalue(r, 0, 0)).toInt() != voucherCount)
            state.SkipWithError("not every voucher was posted");
        PQclear(r);
        PQfinish(conn);
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["s/voucher"] = benchmark::Counter(double(voucherCount),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PostingInsideTheServer)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// ---------------------------------------------------------------------------
// Stock documents: 2,000 purchase receipts of 5 lines (half from a vendor in a foreign currency)
// and 1,000 stock counts of 4 lines on 500 items in 3 warehouses, the same on either back end.

constexpr int stockReceipts = 2000;
constexpr int stockCounts = 1000;

void generateStockCompany(const QString &where)
{
    store::createCompanyTables(where);
    {
        store::DatabasePtr db = store::Database::open(where);
        store::Transaction tx(*db);
        const QString numbers = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1),"
            " s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < %2) ");
        db->exec(QStringLiteral("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                                " APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
                                " ARDiscGLAccountID) VALUES (2, 'USD', 7.1, 1, 1, 1, 1)"));
        db->exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo, VendorName, CurrencyID)"
                                " VALUES (1, 'V1', 'A', NULL), (2, 'V2', 'B', 2)"));
        db->exec(QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName)"
                                " VALUES (1, 'W1'), (2, 'W2'), (3, 'W3')"));
        db->exec(numbers.arg(500).arg(1)
            + QStringLiteral("INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID,"
                             " WgtAvgCost) SELECT i, CAST(i AS TEXT), 'item', 1, (i % 7) * 10000"
                             " FROM n"));
        db->exec(numbers.arg(stockReceipts).arg(1)
            + QStringLiteral("INSERT INTO IReceipt (ReceiptID, ReceiptNo, GLYear, GLPeriod,"
                             " ReceiptDate, VendorID, WarehouseID, Posted) SELECT i,"
                             " CAST(1000 + i AS TEXT), 2024, 1 + i % 12, '2024-03-15', 1 + i % 2,"
                             " 1 + i % 3, 0 FROM n"));
        db->exec(numbers.arg(stockReceipts).arg(5)
            + QStringLiteral("INSERT INTO IRecDet (ReceiptID, Seq, ItemID, QtyReceived, UnitCost)"
                             " SELECT i, k, 1 + (i * 7 + k * 13) % 500, 1 + (i + k) % 9,"
                             " 10000 + (i * k) % 90000 FROM n, s"));
        db->exec(numbers.arg(stockCounts).arg(1)
            + QStringLiteral("INSERT INTO IAdjust (AdjustmentID, GLYear, GLPeriod, AdjDate,"
                             " AdjDescription, WarehouseID, Posted) SELECT i, 2024, 4,"
                             " '2024-04-02', 'count', 1 + i % 3, 0 FROM n"));
        db->exec(numbers.arg(stockCounts).arg(4)
            + QStringLiteral("INSERT INTO IAdjDet (AdjustmentID, Seq, ItemID, Quantity)"
                             " SELECT i, k, 1 + (i * 11 + k * 17) % 500, (i + k) % 7 - 3"
                             " FROM n, s"));
        tx.commit();
    }
    store::Database::closeAll(where);
}

// A fresh copy of the stock company on one back end.
class StockCompany
{
public:
    explicit StockCompany(bool onServer)
    {
        if (onServer) {
            static const TempServerDatabase made = [] {
                TempServerDatabase db;
                generateStockCompany(db.connectionText());
                return db;
            }();
            server_ = std::make_unique<TempServerDatabase>(made.name());
            return;
        }
        static QTemporaryDir templateDir;
        static const QString file = [] {
            generateStockCompany(templateDir.path());
            return store::Database::companyFile(templateDir.path());
        }();
        if (!QFile::copy(file, dir_.filePath(QStringLiteral("company.DAT"))))
            throw std::runtime_error("cannot copy the template company");
    }
    ~StockCompany() { store::Database::closeAll(where()); }
    QString where() const { return server_ ? server_->connectionText() : dir_.path(); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TempServerDatabase> server_;
};

// Args: 0 SQLite, 1 the server; 0 row by row, 1 sets. One copy posts the 2,000 receipts and then
// the 1,000 counts under their dialogs' locks. cpu_us/line counts the program's and the server's
// processor time per document line (14,000 lines).
void BM_PostStockDocuments(benchmark::State &state)
{
    const bool onServer = state.range(0) == 1;
    if (onServer && !haveServer()) {
        state.SkipWithError(testsupport::noServerMessage);
        return;
    }
    const ledger::PostingShape shape
        = state.range(1) == 1 ? ledger::PostingShape::Sets : ledger::PostingShape::RowByRow;
    (void)StockCompany(onServer);
    double cpuMs = 0, serverCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto company = std::make_unique<StockCompany>(onServer);
        store::DatabasePtr db = store::Database::open(company->where());
        const double serverBefore = serverMs(*db);
        const double before = processMs();
        state.ResumeTiming();
        int posted = 0;
        {
            store::TableLockGuard locks(*db,
                { QStringLiteral("IReceipt"), QStringLiteral("IBalance"), QStringLiteral("Item") });
            const inventory::ReceiptFamily &receipts = inventory::purchaseReceipts();
            const core::PostingResult r
                = core::runPosting(*db, *inventory::receiptPostingAs(*db, receipts, shape),
                    inventory::unpostedDocuments(*db, receipts));
            posted += r.error ? 0 : r.posted;
        }
        {
            store::TableLockGuard locks(
                *db, { QStringLiteral("IAdjust"), QStringLiteral("IBalance") });
            const core::PostingResult r = core::runPosting(*db,
                *inventory::stockCountPostingAs(*db, shape), inventory::unpostedStockCountIds(*db));
            posted += r.error ? 0 : r.posted;
        }
        state.PauseTiming();
        const double server = serverMs(*db) - serverBefore;
        cpuMs += processMs() - before + server;
        serverCpuMs += server;
        if (posted != stockReceipts + stockCounts)
            state.SkipWithError("not every document was posted");
        db.reset();
        company.reset();
        state.ResumeTiming();
    }
    const double lines = double(state.iterations()) * (stockReceipts * 5 + stockCounts * 4);
    state.counters["cpu_us/line"] = cpuMs * 1e3 / lines;
    state.counters["server_cpu_us/line"] = serverCpuMs * 1e3 / lines;
}
BENCHMARK(BM_PostStockDocuments)
    ->ArgNames({ "server", "sets" })
    ->Args({ 0, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// What a forked copy reports through its pipe.
struct CopyReport
{
    double longestMs = -1; // -1: the copy failed
    double count = 0; // saves made, or vouchers posted
    double lockRefused = 0; // 1 when its posting met the other copy's lock
    double medianMs = 0; // of a saving copy's saves
    double overGoal = 0; // saves that took 200 ms or more
};

// Runs `body` in a forked copy of the program and hands its report back through a pipe.
template <typename Body> pid_t forkCopy(int reportFd[2], Body body)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::close(reportFd[0]);
    CopyReport report;
    try {
        report = body();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "copy %d: %s\n", int(::getpid()), e.what());
        report.longestMs = -1;
    }
    (void)!::write(reportFd[1], &report, sizeof report);
    ::_exit(0);
}

CopyReport readReport(int fd)
{
    CopyReport report;
    if (::read(fd, &report, sizeof report) != sizeof report)
        report.longestMs = -1;
    ::close(fd);
    return report;
}

// One value counted with plain SQL on a new connection.
qint64 count(const QString &where, const QString &sql)
{
    store::DatabasePtr db = store::Database::open(where);
    store::Statement st = db->prepare(sql);
    return st.step() ? st.columnInt64(0) : -1;
}

// Four copies at once on the server: one posts the 10,000 vouchers while three save new vouchers
// one at a time (numbers from JVCtl, one write transaction each, as the voucher editor saves).
void BM_ServerPostWhileThreeSave(benchmark::State &state)
{
    if (!haveServer()) {
        state.SkipWithError(testsupport::noServerMessage);
        return;
    }
    (void)serverTemplate();
    constexpr int savers = 3;
    double longestMs = 0, saves = 0, duplicates = 0, postedTwice = 0, postMs = 0, posted = 0;
    double medianMs = 0, overGoal = 0;
    for (auto _ : state) {
        Company company(true);
        const QString where = company.where();
        int stop[2];
        if (::pipe(stop) != 0)
            throw std::runtime_error("pipe");
        std::vector<std::pair<pid_t, int>> copies;
        for (int s = 0; s < savers; ++s) {
            int report[2];
            if (::pipe(report) != 0)
                throw std::runtime_error("pipe");
            const pid_t pid = forkCopy(report, [&] {
                ::close(stop[1]);
                ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
                store::DatabasePtr db = store::Database::open(where);
                ledger::VoucherGeneration g;
                g.year = fiscalYear;
                g.accounts = accountCount;
                CopyReport r;
                r.longestMs = 0;
                std::vector<double> took;
                char byte = 0;
                // Until the posting copy closes the pipe (end of file).
                for (int i = 0; ::read(stop[0], &byte, 1) < 0; ++i) {
                    g.seed = unsigned(1000 * (s + 2) + i);
                    const auto started = std::chrono::steady_clock::now();
                    ledger::generateVouchers(*db, 1, g);
                    took.push_back(msSince(started));
                    r.longestMs = std::max(r.longestMs, took.back());
                    r.overGoal += took.back() >= 200 ? 1 : 0;
                    ++r.count;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                if (!took.empty()) {
                    std::nth_element(took.begin(), took.begin() + took.size() / 2, took.end());
                    r.medianMs = took[took.size() / 2];
                }
                return r;
            });
            ::close(report[1]);
            copies.emplace_back(pid, report[0]);
        }
        ::close(stop[0]);
        {
            store::DatabasePtr db = store::Database::open(where);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto started = std::chrono::steady_clock::now();
            // The run takes the vouchers waiting when it starts: the 10,000 and what the savers
            // stored before.
            const core::PostingResult r
                = state.range(0) == 1 ? postAsTheDialog(*db) : postRowByRow(*db);
            postMs = msSince(started);
            posted = r.posted;
            if (r.posted < voucherCount || r.error) {
                std::fprintf(stderr, "posting: %d posted, %s\n", r.posted,
                    r.error ? r.error->what() : "no error");
                state.SkipWithError("not every voucher was posted");
            }
        }
        ::close(stop[1]); // every saver reads the end of the pipe
        for (const auto &[pid, fd] : copies) {
            const CopyReport r = readReport(fd);
            ::waitpid(pid, nullptr, 0);
            if (r.longestMs < 0)
                state.SkipWithError("a saving copy failed");
            longestMs = std::max(longestMs, r.longestMs);
            // The slowest copy's median: one number that a single long save does not move.
            medianMs = std::max(medianMs, r.medianMs);
            overGoal += r.overGoal;
            saves += r.count;
        }
        store::Database::closeAll(where);
        duplicates = double(
            count(where, QStringLiteral("SELECT count(*) - count(DISTINCT JVNumber) FROM JV")));
        // A voucher posted twice has more history rows than lines.
        postedTwice = double(count(where,
            QStringLiteral("SELECT count(*) FROM JV j WHERE (SELECT count(*) FROM GLHist h"
                           " WHERE h.JVID = j.JVID) > (SELECT count(*) FROM JVDet d"
                           " WHERE d.JVID = j.JVID)")));
    }
    state.counters["post ms"] = postMs;
    state.counters["posted"] = posted;
    state.counters["saves"] = saves;
    state.counters["saver longest ms"] = longestMs;
    state.counters["saver median ms"] = medianMs;
    state.counters["saves over 200 ms"] = overGoal;
    state.counters["duplicate numbers"] = duplicates;
    state.counters["posted twice"] = postedTwice;
}
BENCHMARK(BM_ServerPostWhileThreeSave)
    ->ArgName("sets")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Two copies start a posting run at once. The first takes the locks and posts; the second meets
// them (LockError after the busy time: the dialog's Cancel/Retry question) and posts nothing.
void BM_ServerTwoCopiesPost(benchmark::State &state)
{
    if (!haveServer()) {
        state.SkipWithError(testsupport::noServerMessage);
        return;
    }
    (void)serverTemplate();
    double refused = 0, posted = 0, postedTwice = 0;
    for (auto _ : state) {
        Company company(true);
        const QString where = company.where();
        std::vector<std::pair<pid_t, int>> copies;
        for (int c = 0; c < 2; ++c) {
            int report[2];
            if (::pipe(report) != 0)
                throw std::runtime_error("pipe");
            const pid_t pid = forkCopy(report, [&] {
                store::DatabasePtr db = store::Database::open(where);
                // The second copy starts a moment later, while the first runs.
                if (c == 1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                CopyReport r;
                r.longestMs = 0;
                try {
                    r.count = postAsTheDialog(*db).posted;
                } catch (const store::LockError &) {
                    r.lockRefused = 1;
                }
                return r;
            });
            ::close(report[1]);
            copies.emplace_back(pid, report[0]);
        }
        refused = posted = 0;
        for (const auto &[pid, fd] : copies) {
            const CopyReport r = readReport(fd);
            ::waitpid(pid, nullptr, 0);
            if (r.longestMs < 0)
                state.SkipWithError("a posting copy failed");
            refused += r.lockRefused;
            posted += r.count;
        }
        postedTwice = double(count(where,
            QStringLiteral("SELECT count(*) FROM JV j WHERE (SELECT count(*) FROM GLHist h"
                           " WHERE h.JVID = j.JVID) > (SELECT count(*) FROM JVDet d"
                           " WHERE d.JVID = j.JVID)")));
    }
    state.counters["lock questions"] = refused;
    state.counters["vouchers posted"] = posted;
    state.counters["posted twice"] = postedTwice;
}
BENCHMARK(BM_ServerTwoCopiesPost)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A company holding 100,000 vouchers (headers only: the list shows headers), written with one
// statement both back ends take.
void addListVouchers(const QString &where)
{
    store::DatabasePtr db = store::Database::open(where);
    db->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO JV (JVID, JVNumber, GLYear, GLPeriod, TransDate, Source, TransType,"
        " TransDescription, JVAmount, Posted) "
        "SELECT i, 1000 + i, 2024, 1 + i % 12, '2024-03-15', '总账', '凭证',"
        " '凭证 ' || i, (i % 1000) * 12345, 0 FROM n")
                 .arg(listVouchers));
}

// Arg: 0 SQLite, 1 the server. The voucher list window opened over 100,000 vouchers, to its
// first paint.
void BM_VoucherListOpen(benchmark::State &state)
{
    const bool onServer = state.range(0) == 1;
    if (onServer && !haveServer()) {
        state.SkipWithError(testsupport::noServerMessage);
        return;
    }
    static QTemporaryDir dir;
    static std::unique_ptr<TempServerDatabase> server;
    QString where = dir.path();
    if (onServer) {
        if (!server) {
            server = std::make_unique<TempServerDatabase>();
            store::createCompanyTables(server->connectionText());
            addListVouchers(server->connectionText());
        }
        where = server->connectionText();
    } else if (!QFile::exists(store::Database::companyFile(where))) {
        store::createCompanyTables(where);
        addListVouchers(where);
    }
    const store::DatabasePtr db = store::Database::open(where);
    for (auto _ : state) {
        auto *list = new ledger::TfrmJVs(db);
        list->resize(900, 600);
        list->show();
        benchmark::DoNotOptimize(list->DBGrid1->grab());
        state.PauseTiming();
        delete list;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VoucherListOpen)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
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
