// The repair of the settings table when a company is opened: a copy killed in the middle of it
// leaves a company that opens, and a company whose table has gone is repaired the same way.
#include "core/CompanyTable.h"

#include "store/Error.h"
#include "store/ServerConnection.h"
#include "support/CompanyFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::CompanyFixture;

class CompanyTableRepair : public testsupport::CompanyFixture,
                           public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        db()->exec(QStringLiteral("INSERT INTO Company (CompanyNo, CompanyName, FiscalYear) "
                                  "VALUES (1, '甲公司', 2024)"));
        db()->exec(
            QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '总库')"));
        store::Database::closeAll(dir());
    }

    // What a plain connection sees in the company (SQL of its own back end).
    QVariant peek(const QString &sql) const
    {
        if (testsupport::companiesOnServer()) {
            store::ServerConnection server(dir());
            const store::ServerResult result = server.exec(sql);
            return result.rowCount() ? QVariant(result.value(0, 0).toString()) : QVariant();
        }
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(dir() + "/company.DAT").constData(), &raw,
            SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        QVariant value;
        if (sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return value;
    }
    static QString indexCount()
    {
        return testsupport::companiesOnServer()
            ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = 'company'")
            : QStringLiteral(
                "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Company'");
    }
};

// Another copy runs the repair and dies at `step`; the company must still open, with its row
// (the repair was all or nothing) and its indexes.
TEST_P(CompanyTableRepair, KilledBetweenStepsLeavesAnOpenableCompany)
{
    const QString step = QString::fromLatin1(GetParam());
    const QString indexes = peek(indexCount()).toString();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            const store::DatabasePtr db = store::Database::open(dir());
            core::setRepairStepHook([&](const QString &at) {
                if (at == step)
                    ::_exit(7);
            });
            core::repairTable(*db, QStringLiteral("Company"));
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7) << "the repair never reached " << GetParam();

    core::CompanyTable table;
    ASSERT_NO_THROW(table.open(dir()));
    EXPECT_EQ(table.companyName(), QStringLiteral("甲公司"));
    table.close();
    store::Database::closeAll(dir());
    // Sound; pages of the old table that only the VACUUM after the commit hands back cost space.
    // (The server keeps its files whole by itself.)
    if (!testsupport::companiesOnServer()) {
        for (const QString &line : peek("PRAGMA quick_check").toString().split(u'\n')) {
            EXPECT_TRUE(line == "ok" || line == "*** in database main ***"
                || QRegularExpression("^Page \\d+ is never used$").match(line).hasMatch())
                << line.toStdString();
        }
    }
    EXPECT_EQ(peek(indexCount()).toString(), indexes);
    EXPECT_EQ(peek("SELECT WarehouseName FROM Warehse").toString(), QStringLiteral("总库"));
}

INSTANTIATE_TEST_SUITE_P(Steps, CompanyTableRepair,
    ::testing::Values("read", "filled", "removed", "renamed", "committed"));

TEST_F(CompanyFixture, MissingSettingsTableIsDamageTheRepairMends)
{
    db()->exec(
        QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '总库')"));
    db()->execScript(QStringLiteral("DROP TABLE Company"));
    core::CompanyTable table;
    try {
        table.open(dir());
        FAIL() << "opened without its settings table";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::damagedTable) << e.what();
    }
    table.repair();
    EXPECT_TRUE(table.isOpen());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.database()->tableExists(QStringLiteral("Company")));
}

} // namespace
