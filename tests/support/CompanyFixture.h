#pragma once
#include "store/Database.h"
#include "support/TempDir.h"
#include "support/TestServer.h"

#include <memory>

#include <gtest/gtest.h>

namespace testsupport {

// True when the tests' companies live on the test server: the environment
// variable VELMORA_TEST_BACKEND is "server" and a server is given (see
// TestServer.h). .ci/run runs the suites that open no window a second time
// so.
bool companiesOnServer();

// Skips a test that looks into SQLite itself (its files, its functions, the
// lock file, a connection of its own) when the companies are on the server;
// the server's own tests (tests/store/Server*Test.cpp) cover those there.
#define SKIP_ON_SERVER(why)                                                                        \
    if (testsupport::companiesOnServer())                                                          \
    GTEST_SKIP() << "SQLite only: " why

// An empty company made through the real store (createCompanyTables) in a
// scratch directory that is removed afterwards, or in a fresh database on the
// test server (companiesOnServer()), dropped afterwards; dir() is then the
// connection text, which the store takes wherever it takes a directory.
class TempCompany
{
public:
    TempCompany();
    ~TempCompany();
    QString dir() const { return server_ ? server_->connectionText() : tmp_.path(); }
    const store::DatabasePtr &db() const { return db_; }

private:
    TempDir tmp_;
    std::unique_ptr<TempServerDatabase> server_;
    store::DatabasePtr db_;
};

// GoogleTest fixture with a fresh company per test.
class CompanyFixture : public ::testing::Test
{
protected:
    QString dir() const { return company_.dir(); }
    const store::DatabasePtr &db() const { return company_.db(); }
    // Rows of `table` counted with plain SQL.
    int rowCount(const QString &table) const;
    // One value read with plain SQL (stored form).
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const;
    // The first column of each row of `sql` as text, joined by spaces: what
    // SQLite's group_concat(x, ' ') over an ordered subquery gives, on either
    // back end.
    QString rowsText(const QString &sql, const QVariantList &binds = {}) const;

private:
    TempCompany company_;
};

} // namespace testsupport
