#include "store/LockError.h"

namespace store {

LockError::LockError(const QString &table, const QString &text)
    : std::runtime_error(text.toStdString())
    , table_(table)
    , text_(text)
{ }

LockError LockError::forTable(const QString &table)
{
    return LockError(table, QStringLiteral("无法锁定表 %1：另一个用户正在使用。").arg(table));
}

LockError LockError::forCompany()
{
    return LockError(QString(), QStringLiteral("无法锁定帐套：另一个用户正在使用。"));
}

} // namespace store
