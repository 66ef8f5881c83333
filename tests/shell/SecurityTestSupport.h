#pragma once
// A company with users for the login, rights and user-window tests: the main window's part
// (tblUsers, a session, the Security object over both) over a fresh company per test.
#include "shell/Security.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "support/TempDir.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace securitytest {

// A right and the value stored for it (a null QVariant stores null).
using RightValue = std::pair<const char *, QVariant>;

class UsersCompany : public ::testing::Test
{
protected:
    UsersCompany()
    {
        if (!QFile::copy(templateFile(), tmp_.file(QStringLiteral("company.DAT"))))
            throw std::runtime_error("cannot copy the template company");
        db = store::Database::open(tmp_.path());
        tblUsers.setObjectName(QStringLiteral("tblUsers"));
        shell::openUsersTable(tblUsers, db);
        security.install();
    }
    ~UsersCompany() override { shell::setCheckSecurity(nullptr); }

    // A row of Users as an older program or the import would write it: `password` is stored as
    // given (plain or a hash); rights not named stay null.
    void addUser(
        const QString &name, const QVariant &password, const std::vector<RightValue> &rights = {})
    {
        QStringList columns { QStringLiteral("UserName"), QStringLiteral("Password") };
        QVariantList values { name.isEmpty() ? QVariant() : QVariant(name), password };
        for (const auto &[right, value] : rights) {
            columns << QString::fromUtf8(right);
            values << (value.isNull() ? QVariant() : QVariant(qint64(value.toBool())));
        }
        db->exec(QStringLiteral("INSERT INTO Users (%1) VALUES (%2)")
                     .arg(columns.join(QLatin1Char(',')),
                         QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            values);
        tblUsers.refresh();
    }

    // One value of Users read with plain SQL, null when there is no such row.
    QVariant stored(const QString &name, const QString &column) const
    {
        store::Statement st = db->prepare(
            QStringLiteral("SELECT \"%1\" FROM Users WHERE UserName IS ?").arg(column));
        st.bind(1, name);
        return st.step() ? st.column(0) : QVariant();
    }
    int userCount() const
    {
        store::Statement st = db->prepare(QStringLiteral("SELECT count(*) FROM Users"));
        return st.step() ? int(st.columnInt64(0)) : -1;
    }

    QString dir() const { return tmp_.path(); }
    // The session as a login leaves it.
    void logIn(const QString &user, bool securityOn)
    {
        state.CurrentUser = user;
        state.SecurityOn = securityOn;
    }

private:
    static QString templateFile()
    {
        static QTemporaryDir dir;
        static const QString file = [] {
            store::createCompanyTables(dir.path());
            return store::Database::companyFile(dir.path());
        }();
        return file;
    }

    testsupport::TempDir tmp_;

protected:
    store::DatabasePtr db;
    store::Table tblUsers;
    // Every shell::Session names core::session()'s company state, so a test
    // starts and ends with that state as at program start.
    struct FreshSession : shell::Session
    {
        FreshSession() { reset(); }
        ~FreshSession() { reset(); }
    };
    FreshSession state;
    shell::Security security { tblUsers, state };
};

} // namespace securitytest
