// The counter of the invoice-like families: a table of counter states for two of the seven
// tables, two copies of the program taking numbers at once, and a counter another copy holds.
#include "core/AllocateInvoiceNo.h"
#include "store/Error.h"
#include "support/CompanyFixture.h"
#include "support/OtherCopyLocks.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSet>

#include <cstdio>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using core::AllocateInvoiceNo;
using core::InvoiceKey;

namespace {

// Draws invoice keys and numbers from one-row counter tables and checks both what is handed out
// and what stays in the row. The parameterised cases seed a starting state, take twice and compare
// the row left behind; the later tests cover separate counters, a counter locked by another
// connection, and two forked processes drawing at once. They work on the fixture's company
// database, and the forked test closes its connections before the fork so that each child opens
// its own.
struct CounterCase
{
    const char *name;
    const char *table;
    // Set or leave empty nextId and nextNo together: the test body looks only at nextId before it
    // dereferences both.
    std::optional<qint64> nextId; // nothing: the counter table is empty
    std::optional<qint64> nextNo;
    InvoiceKey first, second;
    // Both columns hold the next value to give, not the last one given: from 230 and 4711, two
    // takes leave 232 and 4713.
    qint64 idLeft, numberLeft; // the row after both takes
};

class AllocateInvoiceNoStates : public testsupport::CompanyFixture,
                                public ::testing::WithParamInterface<CounterCase>
{
};

TEST_P(AllocateInvoiceNoStates, TakesKeyAndNumberTogetherUnderTheInvoiceRule)
{
    const CounterCase &c = GetParam();
    const QString table = QString::fromLatin1(c.table);
    // Without a seeded row the first take has to start the counter itself, at key 0 and number
    // 10001.
    if (c.nextId) {
        db()->exec(QStringLiteral("INSERT INTO %1 (NextInvoiceID, NextInvoiceNo) VALUES (?, ?)")
                       .arg(table),
            { *c.nextId, *c.nextNo });
    }
    EXPECT_EQ(AllocateInvoiceNo(*db(), table), c.first);
    EXPECT_EQ(AllocateInvoiceNo(*db(), table), c.second);
    // Checks that the takes update one row; an insert for each take would leave two.
    EXPECT_EQ(rowCount(table), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT NextInvoiceID FROM %1").arg(table)).toLongLong(), c.idLeft);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NextInvoiceNo FROM %1").arg(table)).toLongLong(),
        c.numberLeft);
}

// The key just counts on, while the number is kept between 10001 and 10000000. A stored 512 is
// below the range, so the takes give 10001 and 10002 and leave 10003, with keys 17 and 18
// unaffected. A stored 10000000 is still given; the take after it wraps to 10001 and leaves 10002.
INSTANTIATE_TEST_SUITE_P(Counter, AllocateInvoiceNoStates,
    ::testing::Values(CounterCase { "SalesEmpty", "ARInvCtl", std::nullopt, std::nullopt,
                          { 0, "10001" }, { 1, "10002" }, 2, 10003 },
        CounterCase { "SalesBelowTheFloor", "ARInvCtl", 17, 512, { 17, "10001" }, { 18, "10002" },
            19, 10003 },
        CounterCase {
            "SalesInRange", "ARInvCtl", 230, 4711, { 230, "4711" }, { 231, "4712" }, 232, 4713 },
        CounterCase { "SalesAtTheCeiling", "ARInvCtl", 9, 10000000, { 9, "10000000" },
            { 10, "10001" }, 11, 10002 },
        CounterCase { "ReturnsEmpty", "UnARInvCtl", std::nullopt, std::nullopt, { 0, "10001" },
            { 1, "10002" }, 2, 10003 },
        CounterCase { "ReturnsBelowTheFloor", "UnARInvCtl", 3, -40, { 3, "10001" }, { 4, "10002" },
            5, 10003 },
        CounterCase { "ReturnsInRange", "UnARInvCtl", 64, 20005, { 64, "20005" }, { 65, "20006" },
            66, 20007 },
        CounterCase { "ReturnsAtTheCeiling", "UnARInvCtl", 0, 10000000, { 0, "10000000" },
            { 1, "10001" }, 2, 10002 }),
    [](const auto &info) { return std::string(info.param.name); });

using AllocateInvoiceNoTest = testsupport::CompanyFixture;

TEST_F(AllocateInvoiceNoTest, EachOfTheSevenCountersIsItsOwnAndOtherTablesAreRefused)
{
    // The tables start empty, so a counter shared by two of them would show here as key 1 and
    // number 10002 on the second.
    for (const QString &table : core::invoiceCounterTables())
        EXPECT_EQ(AllocateInvoiceNo(*db(), table), (InvoiceKey { 0, "10001" }))
            << table.toStdString();
    // The takes from the other tables have not moved this counter, so it goes on from its own
    // first take.
    EXPECT_EQ(AllocateInvoiceNo(*db(), QStringLiteral("ARInvCtl")), (InvoiceKey { 1, "10002" }));
    EXPECT_THROW(AllocateInvoiceNo(*db(), QStringLiteral("JVCtl")), std::invalid_argument);
    // This string begins with a valid table name, so the name has to match as a whole, not by its
    // start.
    EXPECT_THROW(AllocateInvoiceNo(*db(), QStringLiteral("ARInvCtl; DROP TABLE ARInv")),
        std::invalid_argument);
}

TEST_F(AllocateInvoiceNoTest, ACounterAnotherCopyHoldsGivesTheStoresErrorAndTakesNothing)
{
    db()->exec("INSERT INTO ARInvCtl (NextInvoiceID, NextInvoiceNo) VALUES (5, 10020)");
    // A short wait, so that the held lock is reported soon instead of stalling the test.
    db()->setBusyTimeout(200);
    {
        // The inner block limits how long the lock holder lives; the take at the end of the test
        // needs the counter free again.
        testsupport::OtherCopyLocks other(dir());
        ASSERT_TRUE(other.tryLockTable(QStringLiteral("ARInvCtl"), store::LockMode::Exclusive));
        try {
            AllocateInvoiceNo(*db(), QStringLiteral("ARInvCtl"));
            ADD_FAILURE() << "a held counter gave a number";
        } catch (const store::Error &e) {
            EXPECT_EQ(e.code(), store::code::lockFailed);
        }
        // Read while the other copy still holds its lock, to show that the refused take changed
        // neither column.
        EXPECT_EQ(scalar("SELECT NextInvoiceID FROM ARInvCtl").toLongLong(), 5);
        EXPECT_EQ(scalar("SELECT NextInvoiceNo FROM ARInvCtl").toLongLong(), 10020);
    }
    // The seeded pair comes out unchanged, so the failed attempt used up neither a key nor a
    // number.
    EXPECT_EQ(AllocateInvoiceNo(*db(), QStringLiteral("ARInvCtl")), (InvoiceKey { 5, "10020" }));
}

// Two copies of the program, as forked processes with connections of their own, taking numbers
// from one counter at once: no key and no number is given twice.
TEST_F(AllocateInvoiceNoTest, TwoProcessesNeverGetOneNumberTwice)
{
    constexpr int takes = 300;
    const QString company = dir();
    // A server company has no directory: the copies write what they took to a scratch one.
    testsupport::TempDir scratch;
    const QString folder = scratch.path();
    // Done before the fork: an open database connection must not be carried into a child and used
    // by two processes.
    store::Database::closeAll(company);

    // One pipe for each child serves as a starting gate: the child blocks in read() until the
    // parent writes its byte.
    int go[2][2];
    pid_t pids[2];
    for (int n = 0; n < 2; ++n) {
        ASSERT_EQ(::pipe(go[n]), 0);
        pids[n] = ::fork();
        ASSERT_GE(pids[n], 0);
        if (pids[n] == 0) {
            // Stays 99 when opening or a take throws, or the file cannot be opened; only a
            // finished loop sets 0. The child leaves through _exit(), so it runs neither the
            // fixture's teardown nor the destructor of the scratch directory it shares with the
            // parent.
            int code = 99;
            try {
                char c = 0;
                (void)!::read(go[n][0], &c, 1);
                const store::DatabasePtr db = store::Database::open(company);
                // The copies block each other by design, so the wait is long; a lock error would
                // end the child with a failure.
                db->setBusyTimeout(30000);
                // Declared inside the try block so that its destructor writes out the buffer
                // before _exit(), which would not do so.
                QFile file(folder + QStringLiteral("/taken%1").arg(n));
                if (file.open(QIODevice::WriteOnly)) {
                    for (int i = 0; i < takes; ++i) {
                        const InvoiceKey key = AllocateInvoiceNo(*db, QStringLiteral("ARInvCtl"));
                        file.write(QStringLiteral("%1 %2\n").arg(key.id).arg(key.number).toUtf8());
                    }
                    code = 0;
                }
            } catch (const std::exception &e) {
                std::fprintf(stderr, "other copy: %s\n", e.what());
            }
            ::_exit(code);
        }
    }
    // The gates open only after both forks, so that the takes of the two copies overlap.
    for (int n = 0; n < 2; ++n)
        (void)!::write(go[n][1], "g", 1);
    for (int n = 0; n < 2; ++n) {
        int status = 0;
        ::waitpid(pids[n], &status, 0);
        ::close(go[n][0]);
        ::close(go[n][1]);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "copy " << n;
    }

    // Sets drop duplicates, so a key or number given twice makes the final size smaller than 600.
    QSet<qint64> ids;
    QSet<QString> numbers;
    for (int n = 0; n < 2; ++n) {
        QFile file(folder + QStringLiteral("/taken%1").arg(n));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        int read = 0;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            // The text after the last newline is an empty piece, which splits into one part and is
            // skipped.
            if (parts.size() != 2)
                continue;
            ids.insert(parts[0].toLongLong());
            numbers.insert(QString::fromUtf8(parts[1]));
            ++read;
        }
        EXPECT_EQ(read, takes);
    }
    EXPECT_EQ(ids.size(), 2 * takes);
    EXPECT_EQ(numbers.size(), 2 * takes);
    EXPECT_TRUE(ids.contains(0));
    EXPECT_TRUE(numbers.contains(QStringLiteral("10001")));
    // With 600 different keys, 0 among them, a next key of 600 also shows that none was skipped.
    EXPECT_EQ(scalar("SELECT NextInvoiceID FROM ARInvCtl").toLongLong(), 2 * takes);
}

} // namespace
