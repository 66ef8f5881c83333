// Documents run in batches: each document whole after a skip or a failure,
// the documents before a failure committed, progress reported once each.
#include "store/BatchRun.h"
#include "store/Database.h"
#include "store/ServerBackend.h"
#include "support/CompanyFixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <map>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace {

struct BatchCase
{
    const char *name;
    int batchMs;
    std::map<int, char> faults; // document -> 's' skip, 'e' store error, 'x' other exception
    const char *kept; // JVIDs committed, in order
    int committed;
    int skipped;
    int failedIndex;
};

void PrintTo(const BatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class Batches : public testsupport::CompanyFixture, public ::testing::WithParamInterface<BatchCase>
{
};

// Each document writes two rows and then, when it is to fail, fails: so a
// document half written would show as a JV row without its line.
TEST_P(Batches, EveryDocumentIsWholeAndFailuresEndTheRun)
{
    SKIP_ON_SERVER("asks group_concat()");
    const BatchCase &c = GetParam();
    std::map<int, int> runs;
    std::vector<int> progress;
    store::BatchRunOptions options;
    options.batchMs = c.batchMs;
    options.pauseMs = 0;
    // What a document read ahead must be forgotten whenever the run goes on in a new
    // transaction: after each commit and before a batch is done again.
    int last = -1; // the document done last
    bool begun = false; // batchBegun since then
    options.batchBegun = [&] {
        EXPECT_GT(db()->transactionDepth(), 0);
        begun = true;
    };
    const store::BatchRunResult r = store::runInBatches(
        *db(), 6,
        [&](int i) {
            EXPECT_TRUE(begun || i == last + 1) << "document " << i << " after " << last;
            last = i;
            begun = false;
            ++runs[i];
            db()->exec("INSERT INTO JV (JVID, JVNumber) VALUES (?, ?)", { i, 1000 + i });
            db()->exec("INSERT INTO JVDet (JVID, Seq, GLAmount) VALUES (?, 1, 0)", { i });
            const auto fault = c.faults.find(i);
            if (fault == c.faults.end() || (runs[i] > 1 && fault->second == 's'))
                return;
            if (fault->second == 's')
                throw store::SkipDocument();
            if (fault->second == 'e')
                throw store::Error(store::code::engine, "disk full");
            throw std::runtime_error("bad value");
        },
        [&](int done) { progress.push_back(done); }, options);

    EXPECT_EQ(scalar("SELECT group_concat(JVID) FROM (SELECT JVID FROM JV ORDER BY JVID)")
                  .toString()
                  .toStdString(),
        c.kept);
    EXPECT_EQ(scalar("SELECT count(*) FROM JV WHERE JVID NOT IN (SELECT JVID FROM JVDet)"),
        QVariant(qint64(0)));
    EXPECT_EQ(rowCount("JVDet"), rowCount("JV"));
    EXPECT_EQ(r.committed, c.committed);
    EXPECT_EQ(r.skipped, c.skipped);
    EXPECT_EQ(r.failedIndex, c.failedIndex);
    EXPECT_EQ(r.error.has_value(), c.failedIndex >= 0);
    EXPECT_EQ(db()->transactionDepth(), 0);
    std::vector<int> once;
    for (int i = 1; i <= (c.failedIndex >= 0 ? c.failedIndex : 6); ++i)
        once.push_back(i);
    EXPECT_EQ(progress, once) << "progress once per document passed";
}

INSTANTIATE_TEST_SUITE_P(Cases, Batches,
    ::testing::Values(BatchCase { "OneBatch", 10000, {}, "0,1,2,3,4,5", 6, 0, -1 },
        BatchCase { "BatchPerDocument", 0, {}, "0,1,2,3,4,5", 6, 0, -1 },
        BatchCase { "SkipInsideABatch", 10000, { { 3, 's' } }, "0,1,2,4,5", 6, 1, -1 },
        BatchCase { "SkipFirstAndLast", 10000, { { 0, 's' }, { 5, 's' } }, "1,2,3,4", 6, 2, -1 },
        BatchCase { "StoreErrorKeepsTheOnesBefore", 10000, { { 4, 'e' } }, "0,1,2,3", 4, 0, 4 },
        BatchCase { "OtherExceptionAfterSkip", 0, { { 1, 's' }, { 2, 'x' } }, "0", 2, 1, 2 },
        BatchCase { "FailingFirst", 10000, { { 0, 'e' } }, "", 0, 0, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

// Documents whose writing is left to the batch's end: when that fails, the batch is done again
// document by document, so the document at fault fails alone and the others are written.
struct TogetherCase
{
    const char *name;
    int batchMs;
    // document -> 's' skip or 'e' store error when written; 'g' a store error in its work when
    // together (a group written early), none alone
    std::map<int, char> faults;
    const char *kept;
    int failedIndex;
    const char *shapes; // of the batches begun: 't' together, 'a' alone
};

void PrintTo(const TogetherCase &c, std::ostream *os)
{
    *os << c.name;
}

class BatchesTogether : public testsupport::CompanyFixture,
                        public ::testing::WithParamInterface<TogetherCase>
{
};

TEST_P(BatchesTogether, AFailingEndIsDoneAgainDocumentByDocument)
{
    const TogetherCase &c = GetParam();
    store::BatchRunOptions options;
    options.batchMs = c.batchMs;
    options.pauseMs = 0;
    bool together = true;
    std::string shapes;
    std::vector<int> left; // to the batch's end
    std::vector<int> progress;
    options.batchBegun = [&] { left.clear(); };
    options.batchTogether = [&](bool t) {
        together = t;
        shapes += t ? 't' : 'a';
    };
    const auto write = [&](int i) {
        db()->exec("INSERT INTO JV (JVID, JVNumber) VALUES (?, ?)", { i, 1000 + i });
        const auto fault = c.faults.find(i);
        if (fault == c.faults.end() || fault->second == 'g')
            return;
        if (fault->second == 's')
            throw store::SkipDocument();
        throw store::Error(store::code::engine, "disk full");
    };
    options.batchEnds = [&] {
        for (int i : left)
            write(i);
    };
    const store::BatchRunResult r = store::runInBatches(
        *db(), 6,
        [&](int i) {
            EXPECT_TRUE(shapes.size() > 0);
            if (!together)
                return write(i);
            left.push_back(i);
            const auto fault = c.faults.find(i);
            if (fault != c.faults.end() && fault->second == 'g')
                throw store::Error(store::code::engine, "a group written early failed");
        },
        [&](int done) { progress.push_back(done); }, options);
    QStringList kept;
    {
        store::Statement st = db()->prepare("SELECT JVID FROM JV ORDER BY JVID");
        while (st.step())
            kept << QString::number(st.columnInt64(0));
    }
    EXPECT_EQ(kept.join(u',').toStdString(), c.kept);
    EXPECT_EQ(r.failedIndex, c.failedIndex);
    EXPECT_EQ(shapes, c.shapes);
    EXPECT_EQ(db()->transactionDepth(), 0);
    std::vector<int> once;
    for (int i = 1; i <= (c.failedIndex >= 0 ? c.failedIndex : 6); ++i)
        once.push_back(i);
    EXPECT_EQ(progress, once);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchesTogether,
    ::testing::Values(TogetherCase { "NoFault", 10000, {}, "0,1,2,3,4,5", -1, "t" },
        // The redo meets 3, commits 0 to 2 alone and skips 3, then goes on alone up to the end
        // of the batch that failed.
        TogetherCase { "SkipOne", 10000, { { 3, 's' } }, "0,1,2,4,5", -1, "taaa" },
        TogetherCase { "ErrorEndsTheRun", 10000, { { 2, 'e' } }, "0,1", 2, "taa" },
        // Done again alone up to the document whose work failed, then together again.
        TogetherCase { "WorkFailsTogether", 10000, { { 2, 'g' } }, "0,1,2,3,4,5", -1, "tat" },
        // Batches of one document: only the failing batch is done again.
        TogetherCase { "SkipInOneOfMany", 0, { { 4, 's' } }, "0,1,2,3,5", -1, "tttttat" }),
    [](const auto &info) { return std::string(info.param.name); });

// A run that names no batch length takes the one its database was given; one
// that names a length keeps it. Each document takes longer than the shortest
// length, so that length commits each on its own.
struct LengthCase
{
    const char *name;
    int databaseMs; // 0: left at the default
    std::optional<int> runMs;
    int batches;
};

void PrintTo(const LengthCase &c, std::ostream *os)
{
    *os << c.name;
}

class BatchLength : public testsupport::CompanyFixture,
                    public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(BatchLength, ARunTakesTheDatabasesLengthUnlessItNamesOne)
{
    const LengthCase &c = GetParam();
    store::setBatchLength(*db(), c.databaseMs);
    store::BatchRunOptions options;
    options.batchMs = c.runMs;
    options.pauseMs = 0;
    const store::BatchRunResult r = store::runInBatches(
        *db(), 4,
        [&](int i) {
            db()->exec("INSERT INTO JV (JVID, JVNumber) VALUES (?, ?)", { i, 1000 + i });
            QTest::qSleep(3);
        },
        {}, options);
    EXPECT_EQ(r.committed, 4);
    EXPECT_EQ(r.batches, c.batches);
    EXPECT_EQ(store::batchLength(*db()), c.databaseMs > 0 ? c.databaseMs : store::defaultBatchMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchLength,
    ::testing::Values(LengthCase { "ShortOnTheDatabase", 1, std::nullopt, 4 },
        LengthCase { "LongOnTheDatabase", 60000, std::nullopt, 1 },
        LengthCase { "TheRunsOwnWins", 1, 60000, 1 },
        LengthCase { "TheRunsOwnWinsOverALongOne", 60000, 0, 4 }),
    [](const auto &info) { return std::string(info.param.name); });

// A run ends with its last commit; the log it wrote goes into the company file
// at the store's checkpoint once the program idles.
TEST(BatchesLog, GoesIntoTheCompanyFileOnceTheProgramIdles)
{
    SKIP_ON_SERVER("the server keeps no log of ours");
    testsupport::TempCompany company;
    store::Database &db = *company.db();
    const QString notes(3000, QLatin1Char('n'));
    const store::BatchRunResult r = store::runInBatches(db, 1500, [&](int i) {
        db.exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, Notes)"
                " VALUES (?, ?, 'item', 1, ?)",
            { i, QString::number(i), notes });
    });
    ASSERT_EQ(r.committed, 1500);
    EXPECT_GE(db.logPages(), store::Database::checkpointPages) << "the run does not wait for it";
    QElapsedTimer waited;
    waited.start();
    while (db.logPages() > 0 && waited.elapsed() < 30000)
        QTest::qWait(store::Database::idleCheckpointMs / 4);
    EXPECT_EQ(db.logPages(), 0);
}

TEST(BatchesOfCopies, ABatchThatCannotBeginEndsTheRunWithTheLockError)
{
    SKIP_ON_SERVER("holds the write lock through a SQLite connection of its own");
    testsupport::TempCompany company;
    // Another connection holds the write lock past the busy timeout.
    sqlite3 *other = nullptr;
    ASSERT_EQ(
        sqlite3_open(store::Database::companyFile(company.dir()).toUtf8().constData(), &other),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    company.db()->setBusyTimeout(50);
    int ran = 0;
    const store::BatchRunResult r = store::runInBatches(*company.db(), 3, [&](int) { ++ran; });
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(r.committed, 0);
    EXPECT_EQ(r.failedIndex, 0);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code(), store::code::lockFailed);
}

// On a server another copy's save waits for part of a batch, not the whole of it: the batch
// ends early once the copy waits, with whole documents committed, and the run goes on after
// the copy's turn.
TEST(BatchesOfCopies, ACopyWaitingToWriteHasItsTurnBeforeTheBatchIsOver)
{
    if (!testsupport::companiesOnServer())
        GTEST_SKIP() << "SQLite does not tell who waits for its write lock";
    testsupport::TempCompany company;
    store::Database &db = *company.db();
    constexpr int documents = 300;
    std::thread other;
    std::atomic<qint64> seen { -1 }; // vouchers committed when the other copy wrote
    store::BatchRunOptions options;
    options.batchMs = 600000; // one batch would hold the whole run
    options.pauseMs = 0;
    const store::BatchRunResult r = store::runInBatches(
        db, documents,
        [&](int i) {
            db.exec("INSERT INTO JV (JVID, JVNumber) VALUES (?, ?)", { i, 1000 + i });
            db.exec("INSERT INTO JVDet (JVID, Seq, GLAmount) VALUES (?, 1, 5)", { i });
            if (i == 10 && !other.joinable()) {
                other = std::thread([&] {
                    try {
                        store::ServerBackend theirs(company.dir(), 60000);
                        theirs.begin(1);
                        store::ServerStatement count(
                            theirs, "SELECT count(*) FROM JV j JOIN JVDet d ON d.JVID = j.JVID");
                        seen = count.step() ? count.columnInt64(0) : -1;
                        theirs.exec("INSERT INTO JVCtl (NextJVID) VALUES (?)", { 1 });
                        theirs.commit(1);
                    } catch (const store::Error &e) {
                        ADD_FAILURE() << e.text().toStdString();
                    }
                });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        },
        {}, options);
    other.join();
    EXPECT_EQ(r.committed, documents);
    EXPECT_FALSE(r.error.has_value());
    EXPECT_GE(r.batches, 2);
    EXPECT_GT(seen, 10) << "the documents before the turn are committed whole";
    EXPECT_LT(seen, documents) << "the other copy wrote before the run was over";
    for (const auto &[sql, expected] :
        std::vector<std::pair<QString, qint64>> { { "SELECT count(*) FROM JV", documents },
            { "SELECT count(*) FROM JVDet", documents }, { "SELECT count(*) FROM JVCtl", 1 } }) {
        store::Statement st = db.prepare(sql);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.columnInt64(0), expected) << sql.toStdString();
    }
}

} // namespace
