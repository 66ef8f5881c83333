/*
 * Builds the refusal text as the error is made and keeps field name and value apart from it.
 */
#include "store/InvalidValue.h"

namespace store {

InvalidValue::InvalidValue(const QString &fieldName, const QString &valueText)
    : Error(code::invalidValue, invalidValueText(valueText, fieldName))
    , fieldName_(fieldName)
    , valueText_(valueText)
{ }

QString invalidValueText(const QString &valueText, const QString &caption)
{
    // One arg() call fills both places, so a "%2" inside the value stays as it is.
    return QStringLiteral("'%1' 不是字段 '%2' 的有效值").arg(valueText, caption);
}

} // namespace store
