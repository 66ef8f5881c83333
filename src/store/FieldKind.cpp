/*
 * Maps a field kind to the Chinese word shown in messages; Text and Memo share one word.
 */
#include "store/FieldKind.h"

namespace store {

QString fieldKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return QStringLiteral("文本");
    case FieldKind::Integer:
        return QStringLiteral("整数");
    case FieldKind::Float:
        return QStringLiteral("数值");
    case FieldKind::Boolean:
        return QStringLiteral("逻辑值");
    case FieldKind::Currency:
        return QStringLiteral("金额");
    case FieldKind::Date:
        return QStringLiteral("日期");
    }
    // Reached only by a value outside the enumeration; gives a null string.
    return {};
}

} // namespace store
