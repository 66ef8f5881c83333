#pragma once
#include "store/FieldKind.h"
#include "store/TextError.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <stdexcept>

namespace store {

// The column behind a field name of a filter text.
struct FilterField
{
    using Kind = FieldKind;
    QString column;
    Kind kind = Kind::Text;
};

// Maps a field name as written in a filter text to its column; names compare
// without regard to letter case. Returns nothing for a name the table lacks.
using FilterResolver = std::function<std::optional<FilterField>(const QString &name)>;

// A filter turned into SQL: `where` holds only column names, operators and
// `?` placeholders; `values` holds the bound values in placeholder order
// (qint64 for Integer, Boolean and Currency fields, double for Float, QString
// for Text, Memo and Date). An empty `where` means "every row". The clause
// may hold OR at its top: put it in brackets when adding other conditions.
struct FilterSql
{
    QString where;
    QVariantList values;
    bool isEmpty() const { return where.isEmpty(); }
};

// A filter text that cannot be read ("筛选条件有误: ...").
class FilterError : public TextError
{
public:
    FilterError(const QString &detail, int position);
};

// Reads filter texts such as "(CustomerID = 12) AND (Posted <> true)",
// "InvoiceNo = null" or "TypeName='O''Brien' or TypeName='零件'".
//
// Grammar: OR, AND and NOT (in rising precedence, case-insensitive),
// parentheses, comparisons with = <> != < > <= >=, `IS [NOT] NULL`,
// `[NOT] LIKE 'pattern'` (% and _), `[NOT] IN (v, ...)`, and a Boolean field
// standing alone ("Authorized", "NOT Completed"). Values: null, true/false,
// integers, decimals, strings in single or double quotes (the quote doubled
// inside), dates as quoted text (year first: 2024-03-01, 2024/3/1). Field
// names may be written in square brackets. A text value ending in * compared
// with = or <> matches by prefix, as partial comparison does.
//
// A null field reads as its empty value: empty text for Text, Memo and Date
// fields, 0 for numbers, false for Boolean fields. So "Completed = false"
// takes a job whose flag was never set, "InvoiceNo = ''" matches a null
// number, and "CustomerID = 0" a row without a customer; "= null" and
// "<> null" test for the null itself (for text fields, null or empty).
//
// Throws FilterError on malformed text, unknown fields and values that do not
// fit their field; it never throws anything else for any input.
class FilterParser
{
public:
    explicit FilterParser(FilterResolver resolver);
    FilterSql parse(const QString &text) const;

private:
    FilterResolver resolver_;
};

FilterSql parseFilter(const QString &text, const FilterResolver &resolver);

// A resolver over a fixed list of fields, keyed by name without regard to
// case; `fields` pairs each field name with its column and kind.
FilterResolver makeFilterResolver(const QList<QPair<QString, FilterField>> &fields);

} // namespace store
