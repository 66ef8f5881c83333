/*
 * Fills a company's Users and Company tables with one row each, under a single transaction, so
 * that either both rows are stored or neither is.
 */
#include "sample/SampleCompanyMinimal.h"

#include "core/UserRights.h"
#include "store/Table.h"
#include "store/Transaction.h"

namespace sample {

void writeSampleCompanyMinimal(const QString &companyDir, QDate today)
{
    const store::DatabasePtr db = store::Database::open(companyDir);
    // Opened before the first append and committed after the last post; an exception in between
    // skips the commit.
    store::Transaction tx(db);

    store::Table users(db, QStringLiteral("Users"));
    users.open();
    users.append();
    users.fieldByName(QStringLiteral("UserName"))->setValue(QStringLiteral("超级用户"));
    // The sample user logs in without a password, as the plain stored form allows.
    users.fieldByName(QStringLiteral("Password"))->setValue(QString());
    // Works on the row still being inserted, so it must stay between append and post for the
    // rights to be stored with the user.
    core::grantEveryRight(users);
    users.post();

    store::Table company(db, QStringLiteral("Company"));
    company.open();
    company.append();
    company.fieldByName(QStringLiteral("CompanyNo"))->setValue(1);
    company.fieldByName(QStringLiteral("CompanyName"))->setValue(QStringLiteral("演示公司"));
    company.fieldByName(QStringLiteral("FiscalYear"))->setValue(today.year());
    company.fieldByName(QStringLiteral("APInvPONumbers"))->setValue(false);
    company.fieldByName(QStringLiteral("APInvDescriptions"))->setValue(false);
    company.fieldByName(QStringLiteral("ARInvoiceStyle"))->setValue(0);
    company.fieldByName(QStringLiteral("ARInvoiceAustralia"))->setValue(false);
    company.post();

    tx.commit();
}

} // namespace sample
