#pragma once
#include "store/Filter.h"

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace store {

// The kind of `column` in `table` (both compared without regard to case), or
// nothing when the table has no such column or is unknown.
using SqlColumnLookup
    = std::function<std::optional<FieldKind>(const QString &table, const QString &column)>;

// A query text that cannot be translated ("SQL 语句有误: ...").
class SqlError : public TextError
{
public:
    SqlError(const QString &detail, int position);
};

// Turns a read-only query written for the older table engine into the SQLite
// form that gives the same rows from the stored forms of the table store.
//
// Without `columns` only what the text itself shows is translated: TRUE and
// FALSE, `+` between text operands where one is a quoted literal or a text
// function, the engine's function forms, DATE literals, TOP, IGNORE CASE,
// bracketed names. With `columns` (the company schema) also: `+` on text
// columns, unqualified column names that several joined tables share (which
// SQLite refuses as ambiguous), Currency literals compared with Currency
// columns (scaled to ten-thousandths).
//
// `:name` parameters, string literals and comments are copied as they stand,
// so no value ever becomes part of the statement by translation. Throws
// SqlError for text that is not one SELECT statement or cannot be read.
QString translateSql(const QString &sqlText, const SqlColumnLookup &columns = {});

} // namespace store
