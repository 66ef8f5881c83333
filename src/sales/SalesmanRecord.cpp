#include "sales/SalesmanRecord.h"

#include "core/PartyReferences.h"
#include "store/Dataset.h"

namespace sales {

QString salesmanFullName(const QString &firstName, const QString &lastName)
{
    if (!firstName.isEmpty() && !lastName.isEmpty())
        return firstName + QLatin1Char(' ') + lastName;
    return firstName + lastName;
}

QString salesmanFullName(const store::Dataset &salesman)
{
    return salesmanFullName(salesman.fieldByName(QStringLiteral("FirstName"))->asString(),
        salesman.fieldByName(QStringLiteral("LastName"))->asString());
}

qint64 nextSalesmanId(store::Database &db)
{
    store::Statement st = db.prepare(QStringLiteral("SELECT max(SalesmanID) FROM Salesman"));
    if (st.step() && !st.columnIsNull(0))
        return st.columnInt64(0) + 1;
    return 1;
}

std::optional<QString> findSalesmanUse(store::Database &db, qint64 key)
{
    // A buyer's editor refuses a salesman that is gone just as a customer's does, so both keep
    // the salesman; the refusal names customers either way.
    return core::findReference(db, { QStringLiteral("Customer"), QStringLiteral("Buyer") },
        QStringLiteral("SalesmanID"), key);
}

QString salesmanRefusalText(const QString &fullName)
{
    return QStringLiteral("无法删除 '") + fullName + QStringLiteral("'") + QStringLiteral("...")
        + QLatin1Char('\r') + QStringLiteral("该销售员的客户已经存在");
}

} // namespace sales
