/*
 * Gives the SQL and filter code a view of the schema in terms of FieldKind. Both the company-wide
 * lookup and the resolver for one table pass their field types through fieldKind().
 */
#include "store/SchemaLookup.h"

namespace store {

FieldKind fieldKind(FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return FieldKind::Text;
    case FieldType::Memo:
        return FieldKind::Memo;
    case FieldType::Date:
        return FieldKind::Date;
    case FieldType::Float:
        return FieldKind::Float;
    case FieldType::Currency:
        return FieldKind::Currency;
    case FieldType::Boolean:
        return FieldKind::Boolean;
    // The three whole-number types share one kind and get it from the return after the switch.
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        break;
    }
    return FieldKind::Integer;
}

SqlColumnLookup companyColumnLookup()
{
    return [](const QString &table, const QString &column) -> std::optional<FieldKind> {
        // The schema is fetched when the lookup is called, not when it is made, so a malformed
        // schema can throw from here.
        const TableDef *t = Schema::company().table(table);
        if (!t)
            return std::nullopt;
        const FieldDef *f = t->field(column);
        if (!f)
            return std::nullopt;
        return fieldKind(f->type);
    };
}

FilterResolver tableFilterResolver(const TableDef &table)
{
    QList<QPair<QString, FilterField>> fields;
    for (const FieldDef &f : table.fields)
        fields.append({ f.name, FilterField { f.name, fieldKind(f.type) } });
    return makeFilterResolver(fields);
}

} // namespace store
