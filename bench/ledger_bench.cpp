// Voucher posting throughput and a trial-balance-shaped read of the account
// totals, on generated companies.
#include "base/Money.h"
#include "generate/JVGenerator.h"
#include "ledger/JVPosting.h"
#include "ledger/LedgerPeriods.h"
#include "sales/ReceiptPosting.h"
#include "store/BatchRun.h"
#include "store/Company.h"
#include "store/Counter.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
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

// The posting run's statements on SQLite in bare C calls, for BM_PostVouchersRaw: the same SQL
// texts, prepared once, bound and stepped in the same order with the same values, so the two
// write the same rows. Batches of about the run's length (store::defaultBatchMs), each one
// transaction; the vouchers read 32 at a time (headers, then lines) as the run reads them; the
// history numbers taken from the store's counter row at a batch's first voucher and written back
// at each voucher.
class RawVoucherRun
{
public:
    explicit RawVoucherRun(sqlite3 *db)
        : db_(db)
    {
        QString in;
        for (int i = 0; i < window; ++i)
            in += i ? QStringLiteral(", ?") : QStringLiteral("?");
        const QString fields = QStringLiteral(
            "GLYear, GLPeriod, JVNumber, Source, TransType, TransDate, TransDescription,"
            " VendorID, APInvoiceID, ChequeID, CustomerID, ARInvoiceID, PaymentID,"
            " UNARInvoiceID, ARInvoicePAYID, ARInvoicePOSPAYID, Posted, AutoReverse");
        headers_
            = prepare(QStringLiteral("SELECT JVID, %1 FROM JV WHERE JVID IN (%2)").arg(fields, in));
        lines_ = prepare(
            QStringLiteral("SELECT JVID, GLAccountID, GLAmount FROM JVDet WHERE JVID IN (%1) "
                           "ORDER BY JVID, Seq")
                .arg(in));
        counterRead_
            = prepare(QStringLiteral("SELECT LastValue FROM \"_autoinc\" WHERE TableName = ?"));
        counterWrite_ = prepare(
            QStringLiteral("UPDATE \"_autoinc\" SET LastValue = ?2 WHERE TableName = ?1"));
        counterInsert_ = prepare(
            QStringLiteral("INSERT INTO \"_autoinc\" (TableName, LastValue) VALUES (?1, ?2)"));
        highest_ = prepare(QStringLiteral("SELECT coalesce(max(\"GLHistID\"), 0) FROM \"GLHist\""));
        posted_ = prepare(QStringLiteral("UPDATE JV SET Posted = 1 WHERE JVID = ?"));
        history_ = prepare(QStringLiteral(
            "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType,"
            " JVNumber, TransDate, Amount, TransDescription, VendorID, APInvoiceID, ChequeID,"
            " CustomerID, ARInvoiceID, PaymentID, JVID, ARInvoicePAYID, ARInvoicePOSPAYID,"
            " UNARInvoiceID)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int p = 1; p <= 12; ++p) {
            const QString sum = QStringLiteral("coalesce(GLActual.Amount%1, 0) + ?4").arg(p);
            totals_[size_t(p - 1)] = prepare(
                QStringLiteral("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, Amount%1)"
                               " VALUES (?1, ?2, ?3, ?4) ON CONFLICT (GLAccountID, GLYear)"
                               " DO UPDATE SET Amount%1 = CASE WHEN typeof(%2) = 'integer' THEN %2"
                               " ELSE abs(-9223372036854775807 - 1) END")
                    .arg(p)
                    .arg(sum));
        }
        begin_ = prepare(QStringLiteral("BEGIN IMMEDIATE"));
        commit_ = prepare(QStringLiteral("COMMIT"));
    }

    ~RawVoucherRun()
    {
        for (sqlite3_stmt *st : totals_)
            sqlite3_finalize(st);
        for (sqlite3_stmt *st : { headers_, lines_, counterRead_, counterWrite_, counterInsert_,
                 highest_, posted_, history_, begin_, commit_ })
            sqlite3_finalize(st);
        dropWindow();
    }

    // Posts `ids` in order in batches of about `batchMs`; returns the vouchers posted.
    int post(const std::vector<qint64> &ids, int batchMs)
    {
        using Clock = std::chrono::steady_clock;
        const auto budget = std::chrono::milliseconds(batchMs);
        int posted = 0;
        size_t next = 0;
        while (next < ids.size()) {
            run(begin_);
            dropWindow();
            qint64 lastId = 0; // the counter as this batch left it; 0 before its first voucher
            const auto started = Clock::now();
            size_t i = next;
            while (i < ids.size() && (i == next || Clock::now() - started < budget)) {
                if (i >= windowTo_)
                    readWindow(ids, i);
                posted += postOne(windowAt_[i - windowFrom_], &lastId);
                ++i;
            }
            run(commit_);
            next = i;
        }
        return posted;
    }

private:
    static constexpr int window = 32;

    struct Voucher
    {
        qint64 jvId = 0;
        std::array<sqlite3_value *, 18> header {}; // GLYear ... AutoReverse, as selected
        std::vector<std::pair<qint64, qint64>> lines; // account, amount
        bool accountsPresent = true;
    };

    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v3(
                db_, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return st;
    }

    bool step(sqlite3_stmt *st)
    {
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return rc == SQLITE_ROW;
    }

    void run(sqlite3_stmt *st)
    {
        while (step(st)) { }
        sqlite3_reset(st);
    }

    void dropWindow()
    {
        for (Voucher &v : windowAt_) {
            for (sqlite3_value *&x : v.header)
                sqlite3_value_free(x);
        }
        windowAt_.clear();
        windowFrom_ = windowTo_ = 0;
    }

    void readWindow(const std::vector<qint64> &ids, size_t from)
    {
        dropWindow();
        windowFrom_ = from;
        windowTo_ = std::min(ids.size(), from + window);
        windowAt_.resize(windowTo_ - windowFrom_);
        std::unordered_map<qint64, size_t> place;
        for (size_t k = from; k < windowTo_; ++k) {
            place.emplace(ids[k], k - from);
            windowAt_[k - from].jvId = ids[k];
        }
        for (sqlite3_stmt *st : { headers_, lines_ }) {
            for (int k = 0; k < window; ++k)
                sqlite3_bind_int64(
                    st, k + 1, ids[from + (from + size_t(k) < windowTo_ ? size_t(k) : 0)]);
        }
        while (step(headers_)) {
            Voucher &v = windowAt_[place.at(sqlite3_column_int64(headers_, 0))];
            for (int c = 0; c < 18; ++c)
                v.header[size_t(c)] = sqlite3_value_dup(sqlite3_column_value(headers_, c + 1));
        }
        sqlite3_reset(headers_);
        while (step(lines_)) {
            Voucher &v = windowAt_[place.at(sqlite3_column_int64(lines_, 0))];
            v.accountsPresent = v.accountsPresent && sqlite3_column_type(lines_, 1) != SQLITE_NULL;
            v.lines.emplace_back(sqlite3_column_int64(lines_, 1), sqlite3_column_int64(lines_, 2));
        }
        sqlite3_reset(lines_);
    }

    // The run's checks, then its writes; 1 when posted.
    int postOne(const Voucher &v, qint64 *lastId)
    {
        const auto &h = v.header;
        if (!h[0] || sqlite3_value_int64(h[16]) != 0 || sqlite3_value_type(h[0]) == SQLITE_NULL
            || sqlite3_value_type(h[1]) == SQLITE_NULL || sqlite3_value_type(h[2]) == SQLITE_NULL
            || sqlite3_value_type(h[5]) == SQLITE_NULL || !v.accountsPresent)
            return 0;
        const int year = sqlite3_value_int(h[0]);
        const int period = sqlite3_value_int(h[1]);
        if (period < 1 || period > 12)
            return 0;
        qint64 sum = 0;
        for (const auto &line : v.lines)
            sum += line.second;
        if (sum != 0)
            return 0;
        const bool reverse = sqlite3_value_int64(h[17]) != 0;
        const int rows = int(v.lines.size()) * (reverse ? 2 : 1);
        qint64 firstId = 0;
        if (rows > 0) {
            bool stored = true;
            if (*lastId == 0) {
                sqlite3_bind_text(counterRead_, 1, "GLHist", -1, SQLITE_STATIC);
                stored = step(counterRead_);
                *lastId = stored ? sqlite3_column_int64(counterRead_, 0) : 0;
                sqlite3_reset(counterRead_);
                if (!stored) {
                    step(highest_);
                    *lastId = sqlite3_column_int64(highest_, 0);
                    sqlite3_reset(highest_);
                }
            }
            firstId = *lastId + 1;
            *lastId += rows;
            sqlite3_stmt *counter = stored ? counterWrite_ : counterInsert_;
            sqlite3_bind_text(counter, 1, "GLHist", -1, SQLITE_STATIC);
            sqlite3_bind_int64(counter, 2, *lastId);
            run(counter);
        }
        sqlite3_bind_int64(posted_, 1, v.jvId);
        run(posted_);
        if (rows == 0)
            return 1;
        const core::YearPeriod next = ledger::nextPeriod(year, period);
        const QByteArray reversal = ledger::reversalType().toUtf8();
        // History: the header's source (3), number (2), date (5), description (6) and the links
        // VendorID to PaymentID (7 to 12) go to parameters 5, 7, 8, 10 and 11 to 16.
        sqlite3_bind_value(history_, 5, h[3]);
        sqlite3_bind_value(history_, 7, h[2]);
        sqlite3_bind_value(history_, 8, h[5]);
        sqlite3_bind_value(history_, 10, h[6]);
        for (int c = 7; c <= 12; ++c)
            sqlite3_bind_value(history_, c + 4, h[size_t(c)]);
        sqlite3_bind_int64(history_, 17, v.jvId);
        qint64 id = firstId;
        for (const auto &[account, amount] : v.lines) {
            sqlite3_bind_int64(history_, 1, id++);
            sqlite3_bind_int64(history_, 2, account);
            sqlite3_bind_int64(history_, 3, year);
            sqlite3_bind_int64(history_, 4, period);
            sqlite3_bind_value(history_, 6, h[4]);
            sqlite3_bind_int64(history_, 9, amount);
            run(history_);
            if (reverse) {
                sqlite3_bind_int64(history_, 1, id++);
                sqlite3_bind_int64(history_, 3, next.year);
                sqlite3_bind_int64(history_, 4, next.period);
                sqlite3_bind_text(
                    history_, 6, reversal.constData(), int(reversal.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(history_, 9, -amount);
                run(history_);
            }
        }
        const auto total = [this](qint64 account, int y, int p, qint64 amount) {
            sqlite3_stmt *st = totals_[size_t(p - 1)];
            sqlite3_bind_int64(st, 1, account);
            sqlite3_bind_int64(st, 2, y);
            sqlite3_bind_text(st, 3, "A", 1, SQLITE_STATIC);
            sqlite3_bind_int64(st, 4, amount);
            run(st);
        };
        for (const auto &[account, amount] : v.lines) {
            total(account, year, period, amount);
            if (reverse)
                total(account, next.year, next.period, -amount);
        }
        return 1;
    }

    sqlite3 *db_;
    sqlite3_stmt *headers_ = nullptr;
    sqlite3_stmt *lines_ = nullptr;
    sqlite3_stmt *counterRead_ = nullptr;
    sqlite3_stmt *counterWrite_ = nullptr;
    sqlite3_stmt *counterInsert_ = nullptr;
    sqlite3_stmt *highest_ = nullptr;
    sqlite3_stmt *posted_ = nullptr;
    sqlite3_stmt *history_ = nullptr;
    std::array<sqlite3_stmt *, 12> totals_ {};
    sqlite3_stmt *begin_ = nullptr;
    sqlite3_stmt *commit_ = nullptr;
    std::vector<Voucher> windowAt_;
    size_t windowFrom_ = 0;
    size_t windowTo_ = 0;
};

// What a posting leaves in `tables`, every column of every row in rowid order, as one digest:
// two runs that wrote the same rows give the same digest.
QByteArray rowsDigest(store::Database &db, std::initializer_list<const char *> tables)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char *table : tables) {
        store::Statement st
            = db.prepare(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(table));
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.column(c);
                hash.addData(v.isNull() ? QByteArray("\1null") : v.toString().toUtf8());
                hash.addData(QByteArrayView("\0", 1));
            }
        }
    }
    return hash.result();
}

const std::initializer_list<const char *> voucherPostingTables
    = { "JV", "GLHist", "GLActual", "_autoinc" };

// Row by row, as the dialog posts on SQLite, and its peer: the same statements in bare SQLite
// calls (RawVoucherRun), each on a fresh copy of the same company with synchronous=FULL. Goal:
// the run within 1.15 times its peer's processor time. The peer checks once that it leaves the
// very rows the run leaves. Argument "batch": 0, batches of the run's length (about 100 ms of
// work each, as the dialog posts; a run that waits longer for the disk commits more often, its
// peer less); 1, everything in one batch, which commits each side once, so that the figures
// compare the work per document alone.
int batchMsOf(const benchmark::State &state)
{
    return state.range(0) == 1 ? 3600 * 1000 : store::defaultBatchMs;
}
// A posting run and its peer in bare SQLite calls, each on a fresh copy of `file`: the run
// (or the peer) posts the documents `unposted` lists and must post `count` of them. The peer
// checks once that it leaves the rows `postAll` leaves in `tables`; `autoIncFirst` makes the
// counters' table before the peer starts (the program makes it when it first numbers).
struct PostingPair
{
    const QString &(*file)();
    std::vector<qint64> (*unposted)(store::Database &db);
    int count;
    const char *refusal; // "not every voucher was posted"
    std::initializer_list<const char *> tables;
    void (*postAll)(store::Database &db);
    bool autoIncFirst = false;
};

void timeRun(benchmark::State &state, const PostingPair &pair,
    const std::function<std::unique_ptr<core::DocumentPosting>(store::Database &)> &posting)
{
    const QString &file = pair.file();
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<Scratch>(file);
        const std::vector<qint64> ids = pair.unposted(*scratch->db);
        store::setBatchLength(*scratch->db, batchMsOf(state));
        state.ResumeTiming();
        const core::PostingResult r = core::runPosting(*scratch->db, *posting(*scratch->db), ids);
        if (r.posted != pair.count || r.error)
            state.SkipWithError(pair.refusal);
        state.PauseTiming();
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pair.count);
}

void timeRawPeer(benchmark::State &state, const PostingPair &pair,
    const std::function<int(sqlite3 *db, const std::vector<qint64> &ids, int batchMs)> &post)
{
    const QString &file = pair.file();
    QByteArray expected;
    {
        Scratch scratch(file);
        pair.postAll(*scratch.db);
        expected = rowsDigest(*scratch.db, pair.tables);
    }
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<Scratch>(file);
        if (pair.autoIncFirst)
            scratch->db->ensureAutoIncTable();
        const std::vector<qint64> ids = pair.unposted(*scratch->db);
        state.ResumeTiming();
        const int posted = post(scratch->db->handle(), ids, batchMsOf(state));
        state.PauseTiming();
        if (posted != pair.count)
            state.SkipWithError(pair.refusal);
        if (!checked && rowsDigest(*scratch->db, pair.tables) != expected)
            state.SkipWithError("the peer's rows differ from the posting's");
        checked = true;
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pair.count);
}

const PostingPair vouchers { unpostedTemplate,
    [](store::Database &db) { return ledger::unpostedVoucherIds(db); }, voucherCount,
    "not every voucher was posted", voucherPostingTables,
    [](store::Database &db) { ledger::postUnpostedVouchers(db); }, true };

// A posting run and its raw peer: in batches (batch:0) and in one batch (batch:1).
void inBatchesAndInOne(benchmark::internal::Benchmark *b)
{
    b->ArgName("batch")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
}

void BM_PostVouchersRun(benchmark::State &state)
{
    timeRun(state, vouchers, [](store::Database &db) {
        return ledger::voucherPostingAs(db, ledger::PostingShape::RowByRow);
    });
}
BENCHMARK(BM_PostVouchersRun)->Apply(inBatchesAndInOne);

void BM_PostVouchersRaw(benchmark::State &state)
{
    timeRawPeer(state, vouchers, [](sqlite3 *db, const std::vector<qint64> &ids, int batchMs) {
        return RawVoucherRun(db).post(ids, batchMs);
    });
}
BENCHMARK(BM_PostVouchersRaw)->Apply(inBatchesAndInOne);

// Receipts: `count` receipts of three allocations each on 1,000 customers, one in four of them
// on a foreign currency (rate 2.5, so discounts and write-offs are converted): receipt r pays
// invoice 3r in full, 3r + 1 less a discount of 1.00 and 3r + 2 less a write-off of 2.00. Made
// once; each run works on a fresh copy.
constexpr int receiptCount = 5000;

const QString &receiptTemplate()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        store::createCompanyTables(dir.path());
        {
            store::DatabasePtr d = store::Database::open(dir.path());
            d->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                    " GainLossExchangeGLAccntID, APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
                    " ARDiscGLAccountID, DfltWriteOffGLAccountID) VALUES (1, '人民币', 1, 79, 21,"
                    " 21, 11, 49, 48), (2, '美元', 2.5, 79, 21, 21, 12, 49, 48)");
            d->exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID)"
                    " VALUES (1, '工商银行', 101, 1), (2, '中国银行', 102, 2)");
            d->exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
                "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID) "
                "SELECT i, 'C' || i, '客户' || i, CASE WHEN i % 4 = 3 THEN 2 ELSE 1 END FROM n"));
            d->exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                "INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceDate, GLYear,"
                " GLPeriod, Printed, Posted, InvoiceAmount, PaidAmount, Owing) "
                "SELECT i, 'N' || i, (i / 3) % 1000, '2026-03-01', 2026, 3, 1, 1,"
                " (100 + (i / 3) % 50) * 10000, 0, (100 + (i / 3) % 50) * 10000 FROM n")
                        .arg(3 * receiptCount));
            d->exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                "INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, BankID, GLYear, GLPeriod,"
                " PaymentDate, ChequeAmount, Posted, Reconciled) "
                "SELECT i, 'R' || i, i % 1000, CASE WHEN i % 1000 % 4 = 3 THEN 2 ELSE 1 END, 2026,"
                " 4, '2026-04-01', 3 * (100 + i % 50) * 10000 - 30000, 0, 0 FROM n")
                        .arg(receiptCount));
            d->exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1),"
                " s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 2) "
                "INSERT INTO ARInvPmt (ARInvoiceID, PaymentID, Seq, PaymentAmount,"
                " DiscTakenAmount, WriteOffAmount, WriteOffGLAccountID) "
                "SELECT 3 * i + j, i, j + 1, (100 + i % 50) * 10000 - j * 10000,"
                " CASE WHEN j = 1 THEN 10000 END, CASE WHEN j = 2 THEN 20000 END,"
                " CASE WHEN j = 2 THEN 48 END FROM n, s")
                        .arg(receiptCount));
        }
        store::Database::closeAll(dir.path());
        return store::Database::companyFile(dir.path());
    }();
    return file;
}

// The receipt posting's statements in bare SQLite calls, for BM_PostReceiptsRaw: per receipt
// the receipt with its party, currency and bank; its allocations with their invoices; the posted
// flag, each invoice's amounts, the party's balance; the voucher counter (its row, the highest
// JVID, the number checked free) and the voucher with its lines. The same SQL texts, prepared
// once, in batches of the run's length, each one transaction. The allocations are all paid as
// the company above has them (no refusal), amounts in ten-thousandths.
class RawReceiptRun
{
public:
    explicit RawReceiptRun(sqlite3 *db)
        : db_(db)
    {
        receipt_
            = prepare("SELECT P.ChequeNo, P.Posted, P.CustomerID, Pa.CustomerID, P.PaymentDate,"
                      " P.ChequeAmount, P.GLYear, P.GLPeriod, Cur.ExchangeRate, Cur.ARGLAccountID,"
                      " Cur.ARDiscGLAccountID, Cur.GainLossExchangeGLAccntID, B.BankGLAccountID"
                      " FROM ARPmt P LEFT JOIN Customer Pa ON Pa.CustomerID = P.CustomerID"
                      " LEFT JOIN Currency Cur ON Cur.CurrencyID = Pa.CurrencyID"
                      " LEFT JOIN Bank B ON B.BankID = P.BankID WHERE P.PaymentID = ?");
        allocations_ = prepare(
            "SELECT A.Seq, A.ARInvoiceID, I.ARInvoiceID, A.PaymentAmount, A.DiscTakenAmount,"
            " A.WriteOffAmount, A.WriteOffGLAccountID, I.InvoiceAmount, I.PaidAmount,"
            " I.DiscTakenAmount, I.WriteOffAmount"
            " FROM ARInvPmt A LEFT JOIN ARInv I ON I.ARInvoiceID = A.ARInvoiceID"
            " WHERE A.PaymentID = ? ORDER BY A.Seq");
        posted_ = prepare("UPDATE ARPmt SET Posted = 1 WHERE PaymentID = ?");
        invoice_ = prepare("UPDATE ARInv SET PaidAmount = ?, DiscTakenAmount = ?,"
                           " WriteOffAmount = ?, Owing = ? WHERE ARInvoiceID = ?");
        balance_ = prepare("INSERT INTO CBalance (CustomerID, Balance) VALUES (?1, ?2)"
                           " ON CONFLICT (CustomerID) DO UPDATE SET"
                           " Balance = coalesce(CBalance.Balance, 0) + excluded.Balance");
        counter_ = prepare("SELECT rowid, NextJVID, NextJVNumber FROM JVCtl LIMIT 1");
        counterNew_ = prepare("INSERT INTO JVCtl DEFAULT VALUES");
        highest_ = prepare("SELECT max(JVID) FROM JV");
        used_ = prepare(
            "SELECT 1 FROM JV WHERE GLYear = ? AND GLPeriod = ? AND JVNumber = ? LIMIT 1");
        counterWrite_ = prepare("UPDATE JVCtl SET NextJVID = ?, NextJVNumber = ? WHERE rowid = ?");
        voucher_ = prepare(
            "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate,"
            " TransDescription, VendorID, APInvoiceID, ChequeID, CustomerID, ARInvoiceID,"
            " PaymentID, JVAmount, Posted, AutoReverse, BuyerID, ARInvoicePOSID, UNARInvoiceID,"
            " ARInvoicePOSPAYID, ARInvoicePAYID)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?)");
        line_ = prepare("INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (?, ?, ?, ?)");
        begin_ = prepare("BEGIN IMMEDIATE");
        commit_ = prepare("COMMIT");
    }

    ~RawReceiptRun()
    {
        for (sqlite3_stmt *st : { receipt_, allocations_, posted_, invoice_, balance_, counter_,
                 counterNew_, highest_, used_, counterWrite_, voucher_, line_, begin_, commit_ })
            sqlite3_finalize(st);
    }

    int post(const std::vector<qint64> &ids, int batchMs)
    {
        using Clock = std::chrono::steady_clock;
        const auto budget = std::chrono::milliseconds(batchMs);
        int posted = 0;
        size_t next = 0;
        while (next < ids.size()) {
            run(begin_);
            const auto started = Clock::now();
            size_t i = next;
            while (i < ids.size() && (i == next || Clock::now() - started < budget))
                posted += postOne(ids[i++]);
            run(commit_);
            next = i;
        }
        return posted;
    }

private:
    struct Allocation
    {
        qint64 seq, invoice, payment, discount, writeOff, writeOffAccount, invoiceAmount, paid,
            discTaken, writtenOff;
    };

    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return st;
    }

    bool step(sqlite3_stmt *st)
    {
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return rc == SQLITE_ROW;
    }

    void run(sqlite3_stmt *st)
    {
        while (step(st)) { }
        sqlite3_reset(st);
    }

    // Cents, halves away from zero, of amount x rate, in ten-thousandths.
    static qint64 converted(qint64 amount, double rate)
    {
        const long double cents = std::roundl((long double)amount * rate / 100.0L);
        return qint64(cents) * 100;
    }

    int postOne(qint64 id)
    {
        sqlite3_bind_int64(receipt_, 1, id);
        if (!step(receipt_) || sqlite3_column_int64(receipt_, 1) != 0
            || sqlite3_column_type(receipt_, 3) == SQLITE_NULL) {
            sqlite3_reset(receipt_);
            return 0;
        }
        const QByteArray number(reinterpret_cast<const char *>(sqlite3_column_text(receipt_, 0)));
        const qint64 party = sqlite3_column_int64(receipt_, 2);
        const QByteArray date(reinterpret_cast<const char *>(sqlite3_column_text(receipt_, 4)));
        const qint64 amount = sqlite3_column_int64(receipt_, 5);
        const int year = sqlite3_column_int(receipt_, 6);
        const int period = sqlite3_column_int(receipt_, 7);
        const double rate = sqlite3_column_double(receipt_, 8);
        const qint64 receivable = sqlite3_column_int64(receipt_, 9);
        const qint64 discountAccount = sqlite3_column_int64(receipt_, 10);
        const qint64 exchangeAccount = sqlite3_column_int64(receipt_, 11);
        const qint64 bank = sqlite3_column_int64(receipt_, 12);
        sqlite3_reset(receipt_);

        allocs_.clear();
        sqlite3_bind_int64(allocations_, 1, id);
        while (step(allocations_)) {
            const auto at = [this](int c) { return sqlite3_column_int64(allocations_, c); };
            allocs_.push_back(
                { at(0), at(1), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10) });
        }
        sqlite3_reset(allocations_);

        qint64 payments = 0, discounts = 0, settled = 0;
        for (const Allocation &a : allocs_) {
            payments += a.payment;
            discounts += a.discount;
            settled += a.payment + a.discount + a.writeOff;
        }
        if (payments != amount)
            return 0;

        // The voucher's lines: receivable, bank, discount, write-offs, then the difference
        // the conversion leaves.
        const bool convert = rate != 0 && rate != 1;
        lines_.clear();
        qint64 difference = 0;
        const auto add = [&](qint64 account, qint64 value, bool converts, qint64 seq) {
            if (convert && converts) {
                const qint64 home = converted(value, rate);
                difference += value - home;
                value = home;
            }
            lines_.push_back({ seq, account, value });
        };
        if (settled != 0)
            add(receivable, -settled, false, 1);
        if (amount != 0)
            add(bank, amount, false, 2);
        if (discounts != 0)
            add(discountAccount, discounts, true, 3);
        for (const Allocation &a : allocs_) {
            if (a.writeOff != 0)
                add(a.writeOffAccount, a.writeOff, true, a.seq + 3);
        }
        if (difference != 0)
            lines_.push_back(
                { allocs_.empty() ? 4 : allocs_.back().seq + 4, exchangeAccount, difference });
        qint64 jvAmount = 0;
        for (const auto &l : lines_)
            jvAmount += l[2] > 0 ? l[2] : 0;

        sqlite3_bind_int64(posted_, 1, id);
        run(posted_);
        for (const Allocation &a : allocs_) {
            const qint64 paid = a.paid + a.payment;
            const qint64 discTaken = a.discTaken + a.discount;
            const qint64 writtenOff = a.writtenOff + a.writeOff;
            sqlite3_bind_int64(invoice_, 1, paid);
            sqlite3_bind_int64(invoice_, 2, discTaken);
            sqlite3_bind_int64(invoice_, 3, writtenOff);
            sqlite3_bind_int64(invoice_, 4, a.invoiceAmount - paid - discTaken - writtenOff);
            sqlite3_bind_int64(invoice_, 5, a.invoice);
            run(invoice_);
        }
        sqlite3_bind_int64(balance_, 1, party);
        sqlite3_bind_int64(balance_, 2, -settled);
        run(balance_);

        qint64 rowid = 0, nextId = 0, nextNumber = 0;
        if (step(counter_)) {
            rowid = sqlite3_column_int64(counter_, 0);
            nextId = sqlite3_column_int64(counter_, 1);
            nextNumber = sqlite3_column_int64(counter_, 2);
        }
        sqlite3_reset(counter_);
        if (rowid == 0) {
            run(counterNew_);
            rowid = sqlite3_last_insert_rowid(db_);
        }
        if (step(highest_) && sqlite3_column_type(highest_, 0) != SQLITE_NULL)
            nextId = std::max(nextId, sqlite3_column_int64(highest_, 0) + 1);
        sqlite3_reset(highest_);
        const qint64 jvId = nextId++;
        const store::NumberRule &rule = store::documentNumbers;
        if (nextNumber < rule.floor || nextNumber > rule.ceiling)
            nextNumber = rule.restart;
        for (;; ++nextNumber) {
            sqlite3_bind_int64(used_, 1, year);
            sqlite3_bind_int64(used_, 2, period);
            sqlite3_bind_int64(used_, 3, nextNumber);
            const bool taken = step(used_);
            sqlite3_reset(used_);
            if (!taken)
                break;
        }
        const qint64 jvNumber = nextNumber++;
        sqlite3_bind_int64(counterWrite_, 1, nextId);
        sqlite3_bind_int64(counterWrite_, 2, nextNumber);
        sqlite3_bind_int64(counterWrite_, 3, rowid);
        run(counterWrite_);

        const QByteArray description = QByteArray("收款单 ") + number;
        sqlite3_bind_int64(voucher_, 1, jvId);
        sqlite3_bind_int64(voucher_, 2, year);
        sqlite3_bind_int64(voucher_, 3, period);
        sqlite3_bind_int64(voucher_, 4, jvNumber);
        sqlite3_bind_text(voucher_, 5, "销售", -1, SQLITE_STATIC);
        sqlite3_bind_text(voucher_, 6, "收款", -1, SQLITE_STATIC);
        sqlite3_bind_text(voucher_, 7, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(
            voucher_, 8, description.constData(), int(description.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(voucher_, 12, party);
        sqlite3_bind_int64(voucher_, 14, id);
        sqlite3_bind_int64(voucher_, 15, jvAmount);
        run(voucher_);
        for (const auto &l : lines_) {
            sqlite3_bind_int64(line_, 1, jvId);
            sqlite3_bind_int64(line_, 2, l[0]);
            sqlite3_bind_int64(line_, 3, l[1]);
            sqlite3_bind_int64(line_, 4, l[2]);
            run(line_);
        }
        return 1;
    }

    sqlite3 *db_;
    sqlite3_stmt *receipt_, *allocations_, *posted_, *invoice_, *balance_, *counter_, *counterNew_,
        *highest_, *used_, *counterWrite_, *voucher_, *line_, *begin_, *commit_;
    std::vector<Allocation> allocs_;
    std::vector<std::array<qint64, 3>> lines_; // seq, account, amount
};

const std::initializer_list<const char *> receiptPostingTables
    = { "ARPmt", "ARInv", "CBalance", "JVCtl", "JV", "JVDet" };

// The receipt list's posting run and its peer in bare SQLite calls (RawReceiptRun), each on a
// fresh copy of the same company with synchronous=FULL. Goal: the run within 1.15 times its
// peer's processor time. The peer checks once that it leaves the very rows the run leaves.
// Argument "batch" as for the vouchers.
const PostingPair receipts { receiptTemplate,
    [](store::Database &db) { return sales::unpostedReceiptIds(db); }, receiptCount,
    "not every receipt was posted", receiptPostingTables,
    [](store::Database &db) { sales::postUnpostedReceipts(db); } };

void BM_PostReceiptsRun(benchmark::State &state)
{
    timeRun(state, receipts, [](store::Database &db) { return sales::receiptPosting(db); });
}
BENCHMARK(BM_PostReceiptsRun)->Apply(inBatchesAndInOne);

void BM_PostReceiptsRaw(benchmark::State &state)
{
    timeRawPeer(state, receipts, [](sqlite3 *db, const std::vector<qint64> &ids, int batchMs) {
        return RawReceiptRun(db).post(ids, batchMs);
    });
}
BENCHMARK(BM_PostReceiptsRaw)->Apply(inBatchesAndInOne);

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
