#include "support/CompanyFixture.h"

#include "store/Company.h"
#include "store/Error.h"
#include "store/Sql.h"

#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

namespace {

    // Creation is made once per test program; each company starts as a copy of
    // that file, which is what the creation wrote (its connection is closed, so
    // the file holds everything).
    QString templateCompanyFile()
    {
        static QTemporaryDir dir;
        static const QString file = [] {
            store::createCompanyTables(dir.path());
            return store::Database::companyFile(dir.path());
        }();
        return file;
    }

    // The same on the server: a database the companies are copied from.
    const TempServerDatabase &templateServerCompany()
    {
        static const TempServerDatabase made = [] {
            TempServerDatabase db;
            store::createCompanyTables(db.connectionText());
            // A template is copied only while nobody is connected to it.
            store::Database::closeAll(db.connectionText());
            return db;
        }();
        return made;
    }

} // namespace

bool companiesOnServer()
{
    return qEnvironmentVariable("VELMORA_TEST_BACKEND") == u"server" && !testServer().isEmpty();
}

TempCompany::TempCompany()
{
    if (companiesOnServer()) {
        server_ = std::make_unique<TempServerDatabase>(templateServerCompany().name());
        db_ = store::Database::open(server_->connectionText());
        return;
    }
    if (!QFile::copy(templateCompanyFile(), tmp_.file("company.DAT")))
        throw std::runtime_error("cannot copy the template company");
    db_ = store::Database::open(tmp_.path());
}

TempCompany::~TempCompany()
{
    // The database is dropped with its connections; let ours go first.
    if (server_) {
        const QString text = server_->connectionText();
        db_.reset();
        if (store::DatabasePtr left = store::Database::find(text)) {
            try {
                left->close();
            } catch (const store::Error &) { }
        }
    }
}

int CompanyFixture::rowCount(const QString &table) const
{
    return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(store::sql::quote(table))).toInt();
}

QVariant CompanyFixture::scalar(const QString &sql, const QVariantList &binds) const
{
    store::Statement st = db()->prepare(sql);
    st.bindAll(binds);
    return st.step() ? st.column(0) : QVariant();
}

QString CompanyFixture::rowsText(const QString &sql, const QVariantList &binds) const
{
    store::Statement st = db()->prepare(sql);
    st.bindAll(binds);
    QStringList rows;
    while (st.step())
        rows.append(st.column(0).toString());
    return rows.join(QLatin1Char(' '));
}

} // namespace testsupport
