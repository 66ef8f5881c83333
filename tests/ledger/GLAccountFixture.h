#pragma once
// A company with a chart of accounts for the account window tests, and what they share: typing,
// the windows they open closed again after each test.
#include "support/CompanyFixture.h"
#include "support/QtPrinters.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <vector>

namespace accounttest {

struct AccountSpec
{
    qint64 id;
    QString number;
    QString name;
    int type;
    QVariant parent = {};
    bool suspended = false;
    QString notes = {};
};

class GLAccountFixture : public testsupport::CompanyFixture
{
protected:
    void TearDown() override;

    void addAccount(const AccountSpec &account);
    void addAccounts(const std::vector<AccountSpec> &accounts);
    // One field of an account as stored, null when the account is missing.
    QVariant stored(qint64 id, const QString &field) const;
    bool exists(qint64 id) const;
    // A row in `table` whose `field` names `accountId`, every required field filled in.
    void addReference(const QString &table, const QString &field, qint64 accountId);

    // Lets queued notices (the tables-changed signal) reach the windows and frees the windows
    // that closed.
    static void settle();
};

// One key event per character (QTest::keyClicks aborts on Chinese text).
void type(QWidget *widget, const QString &text);

} // namespace accounttest
