#include "support/CompanyFixture.h"

#include "store/Company.h"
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

} // namespace

TempCompany::TempCompany()
{
    if (!QFile::copy(templateCompanyFile(), tmp_.file("company.DAT")))
        throw std::runtime_error("cannot copy the template company");
    db_ = store::Database::open(tmp_.path());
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

} // namespace testsupport
