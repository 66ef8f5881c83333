// Several copies of the program on one company, as real processes: numbers
// from a shared counter, a copy killed in the middle of a transaction, rows
// committed by one copy read by another, and the exclusive probe.
//
// The other copy is this test program forked. It is forked while this
// process has the company closed (Database::closeAll), so the child makes
// connections and locks of its own and never uses one of the parent's.
#include "store/BatchRun.h"
#include "store/Counter.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/LockFile.h"
#include "store/Maintenance.h"
#include "store/Query.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"

#include <QFile>
#include <QSet>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

using store::Database;
using testsupport::TempCompany;

namespace {

// The child's end of the pipes to the test.
class Channel
{
public:
    Channel(int in, int out)
        : in_(in)
        , out_(out)
    { }
    void say(char c) { (void)!::write(out_, &c, 1); }
    // The next byte from the test; 0 when the test is gone.
    char hear()
    {
        char c = 0;
        return ::read(in_, &c, 1) == 1 ? c : 0;
    }

private:
    int in_;
    int out_;
};

// Another copy of the program: a forked process that runs `work` and exits
// with its result (an exception is exit code 99, its text on stderr).
class Copy
{
public:
    explicit Copy(const std::function<int(Channel &)> &work)
    {
        int up[2];
        int down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::system_error(errno, std::generic_category(), "fork");
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            Channel channel(down[0], up[1]);
            int code = 99;
            try {
                code = work(channel);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "other copy: %s\n", e.what());
            }
            // No destructors, no test framework: this is not the test.
            ::_exit(code);
        }
        ::close(up[1]);
        ::close(down[0]);
        from_ = up[0];
        to_ = down[1];
    }

    ~Copy()
    {
        if (pid_ > 0)
            end(SIGKILL);
        ::close(from_);
        ::close(to_);
    }

    void say(char c) { (void)!::write(to_, &c, 1); }

    // The next byte from the copy, 0 when it is gone or silent for a minute.
    char hear()
    {
        pollfd wait = { from_, POLLIN, 0 };
        char c = 0;
        if (::poll(&wait, 1, 60000) == 1 && ::read(from_, &c, 1) == 1)
            return c;
        return 0;
    }

    // Waits for the copy to end (after sending it `signal`, when given);
    // returns its exit code, or 128 + the signal that ended it.
    int end(int signal = 0)
    {
        if (pid_ <= 0)
            return -1;
        if (signal)
            ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int from_ = -1;
    int to_ = -1;
};

// A company closed in this process, ready for copies to open.
class Copies : public ::testing::Test
{
protected:
    Copies() { Database::closeAll(company_.dir()); }
    void SetUp() override { SKIP_ON_SERVER("keeps files in the company directory and repairs it"); }
    QString dir() const { return company_.dir(); }

private:
    TempCompany company_;
};

QVariant scalar(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    return st.step() ? st.column(0) : QVariant();
}

} // namespace

TEST_F(Copies, TwoCopiesTakingTenThousandNumbersEachNeverShareOne)
{
    constexpr int takes = 10000;
    const auto taker = [&](int n) {
        return [this, n](Channel &channel) {
            const store::DatabasePtr db = Database::open(dir());
            db->setBusyTimeout(30000);
            QFile out(dir() + QStringLiteral("/taken%1").arg(n));
            if (!out.open(QIODevice::WriteOnly))
                return 2;
            channel.say('r');
            if (channel.hear() != 'g')
                return 3;
            QByteArray values;
            values.reserve(takes * int(sizeof(qint64)));
            for (int i = 0; i < takes; ++i) {
                const qint64 v = store::takeCounter(*db, "JVCtl", "NextJVID");
                values.append(reinterpret_cast<const char *>(&v), sizeof v);
            }
            out.write(values);
            return 0;
        };
    };
    Copy first(taker(1));
    Copy second(taker(2));
    ASSERT_EQ(first.hear(), 'r');
    ASSERT_EQ(second.hear(), 'r');
    first.say('g');
    second.say('g');
    ASSERT_EQ(first.end(), 0);
    ASSERT_EQ(second.end(), 0);

    QSet<qint64> seen;
    for (int n : { 1, 2 }) {
        QFile in(dir() + QStringLiteral("/taken%1").arg(n));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        ASSERT_EQ(bytes.size(), takes * int(sizeof(qint64)));
        const auto *values = reinterpret_cast<const qint64 *>(bytes.constData());
        for (int i = 0; i < takes; ++i) {
            if (i > 0) {
                EXPECT_GT(values[i], values[i - 1]) << "numbers of one copy rise";
            }
            seen.insert(values[i]);
        }
    }
    EXPECT_EQ(seen.size(), 2 * takes);
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 0);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 2 * takes - 1);
    const store::DatabasePtr db = Database::open(dir());
    EXPECT_EQ(scalar(*db, "SELECT NextJVID FROM JVCtl").toLongLong(), 2 * takes);
}

namespace {

// One posting-shaped document: a voucher header, eight lines and the
// balance of its customer, in one transaction.
void postDocument(store::Database &db, int jvid)
{
    db.exec("INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, JVAmount, Posted) "
            "VALUES (?, 2024, 3, ?, 80000, 0)",
        { jvid, 1000 + jvid });
    for (int seq = 1; seq <= 8; ++seq)
        db.exec("INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (?, ?, ?, ?)",
            { jvid, seq, seq, seq % 2 ? 10000 : -10000 });
    db.exec("INSERT OR IGNORE INTO CBalance (CustomerID, Balance) VALUES (1, 0)");
    db.exec("UPDATE CBalance SET Balance = Balance + 80000 WHERE CustomerID = 1");
}

} // namespace

TEST_F(Copies, CopyKilledInsideATransactionLeavesNoneOfItsWrites)
{
    Copy poster([this](Channel &channel) {
        const store::DatabasePtr db = Database::open(dir());
        {
            store::Transaction whole(*db);
            postDocument(*db, 1);
            whole.commit();
        }
        store::Transaction run(*db);
        postDocument(*db, 2);
        store::Transaction document(*db);
        postDocument(*db, 3);
        channel.say('w');
        channel.hear(); // killed while waiting here
        return 0;
    });
    ASSERT_EQ(poster.hear(), 'w');

    // While the other copy holds its transaction, a write here waits and then
    // fails with the lock code that the forms turn into Cancel/Retry.
    const store::DatabasePtr db = Database::open(dir());
    db->setBusyTimeout(100);
    try {
        store::takeCounter(*db, "JVCtl", "NextJVID");
        ADD_FAILURE() << "wrote beside another copy's transaction";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::lockFailed);
    }

    EXPECT_EQ(poster.end(SIGKILL), 128 + SIGKILL);

    EXPECT_EQ(scalar(*db, "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(scalar(*db, "SELECT group_concat(JVID) FROM JV").toString(), "1");
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM JVDet").toInt(), 8);
    EXPECT_EQ(scalar(*db, "SELECT Balance FROM CBalance").toLongLong(), 80000);
    EXPECT_EQ(store::takeCounter(*db, "JVCtl", "NextJVID"), 0);
    EXPECT_TRUE(db->isExclusive()) << "the dead copy's locks are gone";
}

TEST_F(Copies, OneCopySeesWhatAnotherCommittedAtItsNextRead)
{
    Copy writer([this](Channel &channel) {
        const store::DatabasePtr db = Database::open(dir());
        if (channel.hear() != 'g')
            return 3;
        store::Transaction tx(*db);
        for (int id = 1; id <= 3; ++id)
            db->exec("INSERT INTO Bank (BankID, BankName) VALUES (?, ?)", { id, "银行" });
        channel.say('u'); // written, not committed
        if (channel.hear() != 'c')
            return 4;
        tx.commit();
        channel.say('d');
        return 0;
    });

    const store::DatabasePtr db = Database::open(dir());
    store::Table banks(db, "Bank");
    banks.open();
    store::Query names(db);
    names.setSql("SELECT BankName FROM Bank");
    names.open();
    EXPECT_TRUE(banks.isEmpty());

    writer.say('g');
    ASSERT_EQ(writer.hear(), 'u');
    EXPECT_TRUE(banks.isEmpty()) << "nothing before the commit";
    writer.say('c');
    ASSERT_EQ(writer.hear(), 'd');
    EXPECT_EQ(writer.end(), 0);

    EXPECT_EQ(banks.recordCount(), 3);
    banks.last();
    EXPECT_EQ(banks.fieldByName("BankID")->asInteger(), 3);
    // A query is a snapshot until it runs again.
    EXPECT_EQ(names.recordCount(), 0);
    names.refresh();
    EXPECT_EQ(names.recordCount(), 3);
}

namespace {

struct Ending
{
    const char *name;
    int signal; // 0: the copy closes the company and exits
};

class ExclusiveProbe : public Copies, public ::testing::WithParamInterface<Ending>
{
};

} // namespace

TEST_P(ExclusiveProbe, FailsWhileAnotherCopyHasTheCompanyOpen)
{
    Copy user([this](Channel &channel) {
        const store::DatabasePtr db = Database::open(dir());
        channel.say('o');
        channel.hear();
        Database::closeAll(dir());
        return 0;
    });
    ASSERT_EQ(user.hear(), 'o');

    const store::DatabasePtr db = Database::open(dir());
    EXPECT_FALSE(db->isExclusive());
    Database::closeAll(dir());
    try {
        store::repairCompany(dir());
        ADD_FAILURE() << "repaired beside another copy";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::lockFailed);
        EXPECT_EQ(e.text(), "无法锁定帐套：另一个用户正在使用。");
    }

    if (GetParam().signal) {
        EXPECT_EQ(user.end(GetParam().signal), 128 + GetParam().signal);
    } else {
        user.say('q');
        EXPECT_EQ(user.end(), 0);
    }
    EXPECT_TRUE(store::repairCompany(dir()).isEmpty());
    EXPECT_TRUE(db->isExclusive());
}

INSTANTIATE_TEST_SUITE_P(Endings, ExclusiveProbe,
    ::testing::Values(Ending { "Exit", 0 }, Ending { "Killed", SIGKILL }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Copies, CompanyHeldForAPackKeepsOtherCopiesFromOpeningIt)
{
    store::LockFile pack(dir());
    ASSERT_TRUE(pack.tryExclusiveCompany());
    const auto opener = [this](Channel &) {
        try {
            const store::DatabasePtr db = Database::open(dir());
            return 1;
        } catch (const store::Error &e) {
            return e.code() == store::code::lockFailed ? 0 : 2;
        }
    };
    EXPECT_EQ(Copy(opener).end(), 0);
    pack.unlockCompany(store::LockMode::Exclusive);
    EXPECT_EQ(Copy(opener).end(), 1);
}

namespace {

// A run of `documents` documents of about a millisecond's work each, as a
// long posting run is; each writes one JV row.
void longRun(store::Database &db, int documents, Channel *started = nullptr)
{
    store::runInBatches(db, documents, [&](int i) {
        db.exec("INSERT INTO JV (JVID, JVNumber) VALUES (?, ?)", { i, 1000 + i });
        if (i == 0 && started)
            started->say('r');
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < until) { }
    });
}

} // namespace

TEST_F(Copies, AnotherCopySavesWhileALongRunCommitsInBatches)
{
    constexpr int documents = 2500; // about 2.5 s, past the busy timeout
    Copy poster([this](Channel &channel) {
        const store::DatabasePtr db = Database::open(dir());
        longRun(*db, documents, &channel);
        return 0;
    });
    ASSERT_EQ(poster.hear(), 'r');

    // Customer saves, one transaction each, all through the run: none gives
    // up on the lock.
    const store::DatabasePtr db = Database::open(dir());
    int saves = 0;
    bool runOver = false;
    while (!runOver) {
        store::Transaction save(*db);
        db->exec("INSERT INTO Customer (CustomerID, CustomerNo) VALUES (?, ?)",
            { saves, QString::number(saves) });
        save.commit();
        ++saves;
        runOver = scalar(*db, "SELECT count(*) FROM JV").toInt() == documents;
    }
    EXPECT_EQ(poster.end(), 0);
    EXPECT_GT(saves, 1);
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM Customer").toInt(), saves);
}

TEST_F(Copies, KilledRunKeepsTheBatchesCommittedBeforeIt)
{
    Copy poster([this](Channel &channel) {
        const store::DatabasePtr db = Database::open(dir());
        store::runInBatches(*db, 1000000, [&](int i) {
            db->exec("INSERT INTO JV (JVID, JVNumber) VALUES (?, ?)", { i, 1000 + i });
            db->exec("INSERT INTO JVDet (JVID, Seq, GLAmount) VALUES (?, 1, 5)", { i });
            db->exec("INSERT INTO JVDet (JVID, Seq, GLAmount) VALUES (?, 2, -5)", { i });
            if (i == 20000)
                channel.say('k');
        });
        return 0;
    });
    ASSERT_EQ(poster.hear(), 'k');
    EXPECT_EQ(poster.end(SIGKILL), 128 + SIGKILL);

    const store::DatabasePtr db = Database::open(dir());
    EXPECT_EQ(scalar(*db, "PRAGMA integrity_check").toString(), "ok");
    const int kept = scalar(*db, "SELECT count(*) FROM JV").toInt();
    EXPECT_GT(kept, 0) << "batches before the kill are committed";
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM JVDet").toInt(), 2 * kept)
        << "every document kept is whole";
    EXPECT_EQ(scalar(*db, "SELECT max(JVID) + 1 FROM JV").toInt(), kept);
}
