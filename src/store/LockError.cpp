/*
 * Words the lock refusals for a table or the company, and repeats an attempt while the caller's
 * question answers yes.
 */
#include "store/LockError.h"

namespace store {

LockError::LockError(const QString &table, const QString &text)
    : Error(code::lockFailed, text)
    , table_(table)
{ }

LockError LockError::forTable(const QString &table)
{
    return LockError(table, QStringLiteral("无法锁定表 %1：另一个用户正在使用。").arg(table));
}

LockError LockError::forCompany()
{
    return LockError(QString(), QStringLiteral("无法锁定帐套：另一个用户正在使用。"));
}

void retryLocked(
    const std::function<void()> &attempt, const std::function<bool(const Error &)> &askRetry)
{
    for (;;) {
        try {
            attempt();
            return;
        } catch (const Error &error) {
            // The code is tested first, so other errors never raise the question. A bare throw
            // passes on the original object, so a LockError keeps its type and table.
            if (error.code() != code::lockFailed || !askRetry(error))
                throw;
        }
    }
}

} // namespace store
