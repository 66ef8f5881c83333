/*
 * Keeps each message twice, so what() returns a pointer that outlives the call.
 */
#include "store/Error.h"

namespace store {

Error::Error(int code, QString text)
    : code_(code)
    , text_(std::move(text))
    , what_(text_.toStdString())
{ }

QString diskFullText()
{
    return QStringLiteral("磁盘空间不足, 无法写入帐套数据库");
}

} // namespace store
