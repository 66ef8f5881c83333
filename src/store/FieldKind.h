#pragma once
#include <QString>

namespace store {

// How a field is stored, as far as comparing it in a WHERE clause goes.
// Currency columns hold ten-thousandths, Boolean columns 0/1, Date columns
// 'YYYY-MM-DD' text (see the table store's stored forms).
enum class FieldKind { Text, Integer, Float, Boolean, Currency, Date, Memo };

// The kind as the store's messages name it: 文本, 整数, 数值, 逻辑值, 金额, 日期.
QString fieldKindName(FieldKind kind);

} // namespace store
