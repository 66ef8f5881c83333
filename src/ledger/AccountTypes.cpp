/*
 * Turns account type numbers into their display words and builds the texts that filter and sort
 * the chart of accounts. The type words come from one table, and the report variants differ from
 * it only for type 5. AccountFilter yields its choice in two forms, one for a dataset filter and
 * one as SQL conditions that accountListSql() appends to its query.
 */
#include "ledger/AccountTypes.h"

#include "store/Dataset.h"
#include "store/Field.h"

namespace ledger {

namespace {
    const char *const typeWords[accountTypeCount] = { "资产", "负债", "收入", "费用", "权益" };
} // namespace

QString accountTypeName(int type)
{
    // The types count from 1 and the table from 0: type 3 reads entry 2, while 0 and 6 give an
    // empty string.
    return type >= 1 && type <= accountTypeCount ? QString::fromUtf8(typeWords[type - 1])
                                                 : QString();
}

QString accountTypeReportName(int type)
{
    return type == 5 ? QStringLiteral("未分配利润") : accountTypeName(type);
}

QStringList accountTypeNames()
{
    QStringList words;
    for (int type = 1; type <= accountTypeCount; ++type)
        words << accountTypeName(type);
    return words;
}

QStringList accountTypeReportNames()
{
    QStringList words;
    for (int type = 1; type <= accountTypeCount; ++type)
        words << accountTypeReportName(type);
    return words;
}

store::Field *addAccountTypeNameField(store::Dataset &accounts, QString (*word)(int type))
{
    store::Field *name = accounts.addCalcField(
        QStringLiteral("AccountTypeName"), store::FieldType::Text, accountTypeNameSize);
    name->displayLabel = QStringLiteral("科目类别");
    const store::Field *type = accounts.fieldByName(QStringLiteral("AccountType"));
    // This replaces a calcFields hook set earlier on the dataset instead of adding to it. The
    // lambda keeps the two field pointers, so the fields must last as long as the hook.
    accounts.hooks.calcFields = [name, type, word](store::Dataset &) {
        name->setAsString(type->isNull() ? QString() : word(type->asInteger()));
    };
    return name;
}

QString AccountFilter::conditions() const
{
    // Each condition brings its own leading " AND ", so the text only fits after an existing
    // condition. Not suspended with type 3 gives " AND (IFNULL(Suspended, 0) = 0) AND (AccountType
    // = 3)".
    QString text;
    if (suspended == Suspended::Yes)
        text += QStringLiteral(" AND (Suspended = 1)");
    else if (suspended == Suspended::No)
        text += QStringLiteral(" AND (IFNULL(Suspended, 0) = 0)");
    if (accountType >= 1 && accountType <= accountTypeCount)
        text += QStringLiteral(" AND (AccountType = %1)").arg(accountType);
    return text;
}

QString AccountFilter::filterText() const
{
    QStringList parts;
    if (suspended == Suspended::Yes)
        parts << QStringLiteral("(Suspended = true)");
    else if (suspended == Suspended::No)
        parts << QStringLiteral("(Suspended = false)");
    if (accountType >= 1 && accountType <= accountTypeCount)
        parts << QStringLiteral("(AccountType = %1)").arg(accountType);
    return parts.join(QStringLiteral(" AND "));
}

QStringList accountListSql(bool byName, const AccountFilter *filter)
{
    QString select = QStringLiteral("SELECT GLAccnt.* FROM GLAccnt");
    // The constant (1 = 1) gives the first " AND " something to follow, and keeps the statement
    // valid when the filter adds no conditions.
    if (filter)
        select += QStringLiteral(" WHERE (1 = 1)") + filter->conditions();
    return { select,
        byName ? QStringLiteral("ORDER BY AccountName COLLATE NOCASE, GLAccnt.rowid")
               : QStringLiteral("ORDER BY GLAccount, GLAccnt.rowid") };
}

} // namespace ledger
