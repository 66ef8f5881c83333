#include "store/ServerBackend.h"
#include "store/Error.h"
#include "store/ServerCompany.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <unistd.h>
#include <vector>

using store::ServerBackend;
using store::ServerStatement;
namespace code = store::code;

namespace {

// Two copies of the program on one fresh server company.
class ServerBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testsupport::testServer().isEmpty())
            GTEST_SKIP() << testsupport::noServerMessage;
        db.emplace();
        {
            store::ServerConnection c(db->connectionText());
            store::createServerCompanyTables(c);
        }
        mine.emplace(db->connectionText(), 100);
        theirs.emplace(db->connectionText(), 100);
    }

    qint64 count(ServerBackend &b, const QString &table)
    {
        ServerStatement st(b, QStringLiteral("SELECT count(*) FROM ") + table);
        return st.step() ? st.columnInt64(0) : -1;
    }

    std::optional<testsupport::TempServerDatabase> db;
    std::optional<ServerBackend> mine;
    std::optional<ServerBackend> theirs;
};

TEST_F(ServerBackendTest, SavepointsKeepWholeDocuments)
{
    mine->begin(1);
    mine->exec(QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (?, ?)"), { 1, 1 });
    mine->begin(2);
    mine->exec(QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (?, ?)"), { 2, 1 });
    // A key violation inside the savepoint: the savepoint goes, the run stays usable.
    EXPECT_THROW(
        mine->exec(QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (?, ?)"), { 2, 1 }),
        store::Error);
    mine->rollback(2);
    mine->begin(2);
    mine->exec(QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (?, ?)"), { 3, 1 });
    mine->commit(2);
    EXPECT_EQ(count(*theirs, QStringLiteral("JVDet")), 0); // not committed yet
    mine->commit(1);
    EXPECT_EQ(count(*theirs, QStringLiteral("JVDet")), 2);
    EXPECT_EQ(mine->exec(QStringLiteral("UPDATE JVDet SET GLAmount = 5"), {}), 2);
    EXPECT_EQ(mine->changedRows(), 2);
}

// A savepoint reaches the server with the statement after it, or never when its level ends
// first. Every way of nesting levels among writes, failures and queued writes keeps what the
// levels committed.
TEST_F(ServerBackendTest, NestedLevelsKeepWhatTheyCommit)
{
    const QString insert = QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (?, ?)");
    struct Case
    {
        // After the outer level's begin and its row (9, 1): b begins a level, c commits it, C
        // commits it and fails (the transaction is aborted), r rolls it back; w writes the row
        // (1, its place in the script), Q queues that write; k breaks the key of row (9, 1); x is
        // a read that fails and aborts the transaction up to the next rollback.
        const char *script;
        std::vector<qint64> kept; // JVDet.Seq of the rows of voucher 1 after the outer commit
    };
    for (const Case &c : std::vector<Case> {
             { "brw", { 2 } },
             { "bwrw", { 3 } },
             { "bbccw", { 4 } },
             { "bbwcrw", { 5 } },
             { "bbwrcw", { 5 } },
             { "wbwcbrw", { 0, 2, 6 } },
             { "bkwc", { 2 } },
             { "bwxrw", { 4 } },
             { "wbxCrw", { 0, 5 } },
             { "Qbr", { 0 } },
             { "bQr", {} },
             { "bQcw", { 1, 3 } },
             { "bbQccbwr", { 2 } },
         }) {
        theirs->exec(QStringLiteral("DELETE FROM JVDet"), {});
        mine->begin(1);
        mine->exec(insert, { 9, 1 });
        int depth = 1;
        for (int i = 0; c.script[i]; ++i) {
            switch (c.script[i]) {
            case 'b':
                mine->begin(++depth);
                break;
            case 'c':
                mine->commit(depth--);
                break;
            case 'C':
                EXPECT_THROW(mine->commit(depth), store::Error) << c.script;
                break;
            case 'r':
                mine->rollback(depth--);
                break;
            case 'w':
                mine->exec(insert, { 1, i });
                break;
            case 'Q': {
                mine->queueWrites(true);
                ServerStatement st(*mine, insert);
                st.bind(1, 1);
                st.bind(2, i);
                EXPECT_FALSE(st.step());
                mine->queueWrites(false);
                break;
            }
            case 'k':
                EXPECT_THROW(mine->exec(insert, { 9, 1 }), store::Error) << c.script;
                break;
            case 'x':
                EXPECT_THROW(
                    mine->exec(QStringLiteral("SELECT NoSuchField FROM JVDet"), {}), store::Error)
                    << c.script;
                break;
            }
        }
        ASSERT_EQ(depth, 1) << c.script;
        mine->commit(1);
        std::vector<qint64> kept;
        ServerStatement rows(
            *theirs, QStringLiteral("SELECT Seq FROM JVDet WHERE JVID = 1 ORDER BY Seq"));
        while (rows.step())
            kept.push_back(rows.columnInt64(0));
        EXPECT_EQ(kept, c.kept) << c.script;
        EXPECT_EQ(count(*theirs, QStringLiteral("JVDet WHERE JVID = 9")), 1) << c.script;
    }
}

TEST_F(ServerBackendTest, FailedWriteIsUndoneAloneAndTheTransactionGoesOn)
{
    const QString insert = QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (?, ?)");
    mine->begin(1);
    mine->exec(insert, { 1, 1 });
    for (const auto &[sql, binds, expected] : std::vector<std::tuple<QString, QVariantList, int>> {
             { insert, { 1, 1 }, code::keyViolation },
             { QStringLiteral("UPDATE JVDet SET GLAmount = ? WHERE JVID = 1"), { "x" },
                 code::invalidValue },
             { QStringLiteral("UPDATE JVDet SET NoSuchField = 1"), {}, code::engine } }) {
        try {
            mine->exec(sql, binds);
            ADD_FAILURE() << sql.toStdString();
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), expected) << e.text().toStdString();
        }
        EXPECT_TRUE(mine->connection().inTransaction());
        mine->exec(insert, { 1, int(count(*mine, QStringLiteral("JVDet"))) + 1 });
    }
    mine->commit(1);
    EXPECT_EQ(count(*theirs, QStringLiteral("JVDet")), 4);
}

TEST_F(ServerBackendTest, WritingTransactionsTakeTurns)
{
    mine->begin(1);
    try {
        theirs->begin(1);
        FAIL() << "two writing transactions at once";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), code::lockFailed) << e.text().toStdString();
    }
    EXPECT_FALSE(theirs->connection().inTransaction());
    mine->commit(1);
    theirs->begin(1);
    theirs->commit(1);
}

TEST_F(ServerBackendTest, OtherCopiesHearOfCommitsThatWrote)
{
    theirs->externalChanges(); // forget anything from setting up
    mine->begin(1);
    mine->commit(1); // wrote nothing
    mine->begin(1);
    mine->exec(QStringLiteral("INSERT INTO JVCtl (NextJVID) VALUES (?)"), { 5 });
    mine->commit(1);
    // The notification comes through the socket; a hang is the test's timeout.
    while (!theirs->externalChanges())
        ::usleep(2000);
    EXPECT_FALSE(theirs->externalChanges());
    EXPECT_FALSE(mine->externalChanges()); // its own commit is no news
    // A write outside a transaction is news too.
    mine->exec(QStringLiteral("UPDATE JVCtl SET NextJVID = 6"), {});
    while (!theirs->externalChanges())
        ::usleep(2000);
}

TEST_F(ServerBackendTest, StatementsBindByNameAndTellTheRowid)
{
    ServerStatement ins(
        *mine, QStringLiteral("INSERT INTO Bank (BankID, BankName) VALUES (:id, :name)"));
    EXPECT_EQ(ins.parameterCount(), 2);
    EXPECT_EQ(ins.parameterName(2), u":name");
    EXPECT_TRUE(ins.bindNamed(QStringLiteral("id"), 1));
    EXPECT_TRUE(ins.bindNamed(QStringLiteral("name"), QStringLiteral("工商银行")));
    EXPECT_FALSE(ins.bindNamed(QStringLiteral("other"), 1));
    EXPECT_FALSE(ins.isReadOnly());
    EXPECT_FALSE(ins.step());
    const qint64 first = mine->lastInsertRowid();
    ins.reset();
    ins.bindNamed(QStringLiteral("id"), 2);
    ins.step();
    EXPECT_EQ(mine->lastInsertRowid(), first + 1);

    ServerStatement sel(*mine, QStringLiteral("SELECT BankName FROM \"Bank\" WHERE rowid = ?"));
    EXPECT_TRUE(sel.isReadOnly());
    sel.bind(1, first);
    ASSERT_TRUE(sel.step());
    EXPECT_EQ(sel.column(0), QVariant(QStringLiteral("工商银行")));
    EXPECT_FALSE(sel.step());
}

// Queued writes go together; a failure among them undoes all of them and the transaction goes on.
TEST_F(ServerBackendTest, QueuedWritesStandOrFallTogether)
{
    const QString insert = QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (?, ?)");
    const auto queue = [&](const QString &sql, const QVariantList &binds) {
        ServerStatement st(*mine, sql);
        for (int i = 0; i < binds.size(); ++i)
            st.bind(i + 1, binds[i]);
        EXPECT_FALSE(st.step());
    };
    mine->begin(1);
    mine->exec(insert, { 1, 1 });
    mine->queueWrites(true);
    struct Case
    {
        const char *what;
        QString sql; // the failing write, after a good one
        QVariantList binds;
        int expected;
    };
    for (const Case &c :
        std::vector<Case> { { "key violation", insert, { 1, 1 }, code::keyViolation },
            { "bad value", QStringLiteral("UPDATE JVDet SET GLAmount = ? WHERE JVID = 1"), { "x" },
                code::invalidValue },
            { "text the server cannot read", QStringLiteral("UPDATE JVDet SET NoSuchField = 1"), {},
                code::engine } }) {
        for (int again = 0; again < 2; ++again) { // a text that failed is prepared anew
            queue(insert, { 7, 1 });
            queue(c.sql, c.binds);
            queue(insert, { 8, 1 });
            try {
                mine->flushQueued();
                ADD_FAILURE() << c.what;
            } catch (const store::Error &e) {
                EXPECT_EQ(e.code(), c.expected) << c.what << ": " << e.text().toStdString();
            }
            EXPECT_TRUE(mine->connection().inTransaction());
            EXPECT_EQ(count(*mine, QStringLiteral("JVDet")), 1) << c.what;
        }
    }
    // More than one queue's worth, the same new text many times, and a read that sends them
    // first.
    for (int i = 0; i < ServerBackend::queuedWritesMax * 2 + 3; ++i)
        queue(QStringLiteral("INSERT INTO JVDet (JVID, Seq, GLAmount) VALUES (?, ?, 5)"),
            { 2, i + 1 });
    EXPECT_EQ(count(*mine, QStringLiteral("JVDet")), ServerBackend::queuedWritesMax * 2 + 4);
    // The rows the last write changed and the last rowid are those of the queued writes.
    queue(QStringLiteral("UPDATE JVDet SET GLAmount = 6 WHERE JVID = 2"), {});
    EXPECT_EQ(mine->changedRows(), ServerBackend::queuedWritesMax * 2 + 3);
    queue(insert, { 3, 1 });
    const qint64 rowid = mine->lastInsertRowid();
    ServerStatement sel(*mine, QStringLiteral("SELECT JVID FROM JVDet WHERE rowid = ?"));
    sel.bind(1, rowid);
    ASSERT_TRUE(sel.step());
    EXPECT_EQ(sel.columnInt64(0), 3);
    // A rollback drops what is still queued; nothing of it reaches a later transaction.
    queue(insert, { 4, 1 });
    mine->rollback(1);
    mine->begin(1);
    queue(insert, { 5, 1 });
    mine->commit(1); // the commit sends the queue
    mine->queueWrites(false);
    EXPECT_EQ(count(*theirs, QStringLiteral("JVDet")), 1);
    // Outside a transaction a write runs at once.
    mine->queueWrites(true);
    queue(insert, { 6, 1 });
    mine->queueWrites(false);
    EXPECT_EQ(count(*theirs, QStringLiteral("JVDet")), 2);
}

TEST_F(ServerBackendTest, LostConnectionComesBackWithTheCompanyLock)
{
    mine->begin(1);
    mine->exec(QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (1, 1)"), {});
    theirs->exec(
        QStringLiteral("SELECT pg_terminate_backend(?)"), { mine->connection().backendPid() });
    EXPECT_THROW(mine->exec(QStringLiteral("INSERT INTO JVDet (JVID, Seq) VALUES (1, 2)"), {}),
        store::Error);
    mine->rollback(1);
    mine->ensureConnected();
    EXPECT_EQ(count(*mine, QStringLiteral("JVDet")), 0);
    EXPECT_FALSE(theirs->locks().tryExclusiveCompany());
}

} // namespace
