// Repair and optimise of a company on the test server through the entry
// points of Maintenance.h.
#include "store/Company.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/Maintenance.h"
#include "store/ServerBackend.h"
#include "store/Transaction.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using store::Database;
namespace code = store::code;

namespace {

// Each case gets a temporary server database of its own, so the locks, repairs and deletions of
// one case cannot reach the next.
class ServerMaintenance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp() keeps the test body from running, so no case touches the empty
        // `server`.
        if (testsupport::testServer().isEmpty())
            GTEST_SKIP() << testsupport::noServerMessage;
        server.emplace();
        store::createCompanyTables(text());
        const store::DatabasePtr db = Database::open(text());
        store::Transaction tx(db);
        for (int i = 1; i <= 2000; ++i)
            db->exec("INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, JVNumber, "
                     "TransDate, Amount, TransDescription) VALUES (?, ?, 2024, 1, ?, '2024-01-31', "
                     "?, ?)",
                { i, i % 40, i, i * 100, QStringLiteral("凭证摘要第 %1 行").arg(i) });
        tx.commit();
        // Remainders 0 and 4 stay, such as rows 4, 5, 9 and 10, which leaves 2 of every 5 rows:
        // 800 of 2000. The gaps lie between kept rows throughout the table.
        db->exec("DELETE FROM GLHist WHERE GLHistID % 5 IN (1, 2, 3)");
        // The maintenance calls fail with invalidUse while this process has the company open, so
        // the fixture must not leave it open.
        Database::closeAll(text());
    }

    QString text() const { return server->connectionText(); }

    // Gives the first column of the first row, or a null QVariant when there is no row. It closes
    // the company again so that a maintenance call can follow directly.
    QVariant value(const QString &sql)
    {
        const store::DatabasePtr db = Database::open(text());
        store::Statement st = db->prepare(sql);
        const QVariant v = st.step() ? st.column(0) : QVariant();
        Database::closeAll(text());
        return v;
    }

    // Filled only once a server is known to exist; text() must not be called before that.
    std::optional<testsupport::TempServerDatabase> server;
};

// One optimise call names the table with ".DAT" and the repair call without it, so both spellings
// have to be accepted.
const std::vector<std::pair<const char *, std::function<void(const QString &)>>> &calls()
{
    static const std::vector<std::pair<const char *, std::function<void(const QString &)>>> all {
        { "repairTable", [](const QString &t) { store::repairTable(t, "GLHist"); } },
        { "repairCompany", [](const QString &t) { store::repairCompany(t); } },
        { "optimiseTable", [](const QString &t) { store::optimiseTable(t, "GLHist.DAT"); } },
        { "optimiseCompany", [](const QString &t) { store::optimiseCompany(t); } },
    };
    return all;
}

} // namespace

TEST_F(ServerMaintenance, NeedsTheCompanyToItself)
{
    // A call that returns normally is recorded as a failure without ending the loop, so one run
    // reports on every entry point.
    const auto refused = [&](int expected) {
        for (const auto &[name, call] : calls()) {
            try {
                call(text());
                ADD_FAILURE() << name << " ran beside a user of the company";
            } catch (const store::Error &e) {
                EXPECT_EQ(e.code(), expected) << name << ": " << e.what();
            }
        }
    };
    {
        // Another copy of the program has the company open.
        store::ServerBackend other(text(), 100);
        refused(code::lockFailed);
    }
    {
        const store::DatabasePtr open = Database::open(text());
        EXPECT_TRUE(open->isExclusive());
        // The same process holds the company here, which is told apart from a foreign user by its
        // own error code.
        refused(code::invalidUse);
        Database::closeAll(text());
    }
    // With both users gone the calls run one after another, so each must also release the company
    // for the next.
    for (const auto &[name, call] : calls())
        EXPECT_NO_THROW(call(text())) << name;
}

TEST_F(ServerMaintenance, RefusesWhatIsNotThere)
{
    try {
        store::repairTable(text(), "NoSuchTable");
        ADD_FAILURE();
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), code::notFound);
    }
    // This database never went through createCompanyTables(), so it is reachable but holds no
    // company.
    testsupport::TempServerDatabase empty;
    try {
        store::optimiseCompany(empty.connectionText());
        ADD_FAILURE();
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), code::notFound);
    }
}

TEST_F(ServerMaintenance, OptimiseGivesBackTheSpaceOfDeletedRowsAndKeepsTheRest)
{
    // PostgreSQL folds unquoted names to lower case, hence 'glhist' for GLHist.
    const QString size = QStringLiteral("SELECT pg_relation_size('glhist')");
    const qint64 before = value(size).toLongLong();
    // Weighting each amount by its rowid makes the sum sensitive to renumbered rows as well as to
    // lost ones.
    const QVariant sum = value("SELECT sum(rowid * Amount) FROM GLHist");

    store::optimiseTable(text(), "GLHist");
    // The new size must be under two thirds of the old: from 300 pages it has to fall below 200.
    // About 40% of the rows remain, which leaves room for partly filled pages.
    EXPECT_LT(value(size).toLongLong() * 3, before * 2);
    EXPECT_EQ(value("SELECT count(*) FROM GLHist").toInt(), 800);
    EXPECT_EQ(value("SELECT sum(rowid * Amount) FROM GLHist"), sum) << "rows keep their identity";

    store::RepairReport report;
    // False together with an empty list means that nothing needed repair.
    EXPECT_FALSE(store::repairTable(text(), "GLHist", &report));
    EXPECT_TRUE(report.repaired.isEmpty());
    EXPECT_TRUE(store::repairCompany(text()).isEmpty());
    store::optimiseCompany(text());
    EXPECT_EQ(value("SELECT count(*) FROM GLHist").toInt(), 800);
    // The statistics are there for the planner.
    EXPECT_EQ(value("SELECT reltuples FROM pg_class WHERE relname = 'glhist'").toInt(), 800);
}
