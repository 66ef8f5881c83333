#pragma once
#include "store/Filter.h"
#include "store/Schema.h"
#include "store/SqlTranslate.h"

// The company schema as the filter parser and the query translator read it.
namespace store {

// How a field of `type` compares in SQL (AutoInc and SmallInt are Integer).
FieldKind fieldKind(FieldType type);

// Column kinds of the company tables, for translateSql.
SqlColumnLookup companyColumnLookup();

// The fields of `table` by name, for parseFilter on that table.
FilterResolver tableFilterResolver(const TableDef &table);

} // namespace store
