#pragma once
#include "store/Error.h"

#include <QString>

namespace store {

// A value a field's type cannot take (code::invalidValue). It names the field and the value, so
// that a form can say it again with the caption the user sees instead of the stored name.
class InvalidValue : public Error
{
public:
    InvalidValue(const QString &fieldName, const QString &valueText);
    const QString &fieldName() const { return fieldName_; }
    const QString &valueText() const { return valueText_; }

private:
    QString fieldName_;
    QString valueText_;
};

// "'abc' 不是字段 '编号' 的有效值": the refusal of `valueText` in the field shown as `caption`.
QString invalidValueText(const QString &valueText, const QString &caption);

} // namespace store
