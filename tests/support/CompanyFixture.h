#pragma once
#include "store/Database.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace testsupport {

// An empty company made through the real store (createCompanyTables) in a
// scratch directory that is removed afterwards.
class TempCompany
{
public:
    TempCompany();
    QString dir() const { return tmp_.path(); }
    const store::DatabasePtr &db() const { return db_; }

private:
    TempDir tmp_;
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

private:
    TempCompany company_;
};

} // namespace testsupport
