#pragma once
#include <QString>

#include <span>

namespace store {
class Database;
}

// What still names a ledger account, so that no account in use can be deleted.
namespace ledger {

// One column that holds a GLAccnt.GLAccountID, with the reason a deletion is refused for.
struct AccountUse
{
    const char *table;
    const char *field;
    const char *reason;
};

// Every column of every company table that names an account, in the order the delete guard
// checks them: masters (items, task types, taxes, currencies, banks), the company's default
// accounts, then the ledger and document tables.
std::span<const AccountUse> accountUses();

// The first use of account `accountId`, or nullptr when nothing names it. Throws store::Error.
const AccountUse *findAccountUse(store::Database &db, qint64 accountId);

// The text of the refusal: "无法删除 '" number ": " name "'..." and the reason on a line of its own
// (the first use's text has no blank after 无法删除).
QString accountInUseText(const AccountUse &use, const QString &number, const QString &name);

} // namespace ledger
