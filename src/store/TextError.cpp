/*
 * Formats the message once as UTF-8 for what(), counting from 1, while position_ keeps the
 * zero-based value.
 */
#include "store/TextError.h"

namespace store {

TextError::TextError(const QString &what, const QString &detail, int position)
    : std::runtime_error(QStringLiteral("%1有误: %2 (位置 %3)")
                             .arg(what, detail, QString::number(position + 1))
                             .toStdString())
    , detail_(detail)
    , position_(position)
{ }

} // namespace store
