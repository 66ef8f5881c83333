// The session's view of the open company: what the modules read goes through the main window's
// settings table, so it follows that table's opening, closing and lifetime.
#include "core/Session.h"

#include "core/CompanyTable.h"
#include "support/CompanyFixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SessionCompany : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        db()->exec(QStringLiteral("INSERT INTO Company (CompanyNo, CompanyName, FiscalYear) "
                                  "VALUES (1, '甲公司', 2024)"));
        core::session().reset();
    }
    void TearDown() override { core::session().reset(); }
};

TEST_F(SessionCompany, FollowsTheSettingsTable)
{
    core::Session &s = core::session();
    EXPECT_FALSE(s.hasCompany());
    EXPECT_EQ(s.database(), nullptr);
    EXPECT_FALSE(s.companySetting(QStringLiteral("FiscalYear")).isValid());

    auto table = std::make_unique<core::CompanyTable>();
    s.setCompanyTable(table.get());
    EXPECT_FALSE(s.hasCompany()) << "set, but not open";
    EXPECT_EQ(s.database(), nullptr);

    table->open(dir());
    EXPECT_TRUE(s.hasCompany());
    EXPECT_EQ(s.database(), db()) << "the company's one connection";
    EXPECT_EQ(s.companySetting(QStringLiteral("fiscalyear")).toInt(), 2024);
    EXPECT_EQ(s.companySetting(QStringLiteral("CompanyName")).toString(), QStringLiteral("甲公司"));

    // Writes through the shared connection show once the change is announced.
    db()->exec(QStringLiteral("UPDATE Company SET FiscalYear = 2025"));
    QCoreApplication::processEvents();
    EXPECT_EQ(s.companySetting(QStringLiteral("FiscalYear")).toInt(), 2025);

    table->close();
    EXPECT_FALSE(s.hasCompany());
    EXPECT_EQ(s.database(), nullptr);

    table->open(dir());
    table.reset();
    EXPECT_EQ(s.companyTable(), nullptr) << "forgotten with the table";
    EXPECT_FALSE(s.hasCompany());
}

} // namespace
