#pragma once
#include "store/Schema.h"

#include <QString>
#include <QStringList>

// SQL text the store builds from the schema. Internal to the store.
namespace store::sql {

// `name` as a quoted SQL identifier.
QString quote(const QString &name);

// Declared column type of a field: INTEGER, REAL or TEXT (see Values.h for
// what each type stores).
QString columnType(FieldType type);

// CREATE TABLE for `table`: fields in order, NOT NULL for required fields.
QString createTable(const TableDef &table);

// CREATE INDEX for each index in order. The primary index is the only unique
// one; descending and case-insensitive options go into the index so that the
// datasets' ORDER BY runs along it.
QStringList createIndexes(const TableDef &table);

// Name of the SQL index for `index` of `table` (index names repeat across
// tables, SQL index names may not).
QString indexName(const TableDef &table, const IndexDef &index);

// The store's private table of AutoInc counters: the highest value ever
// assigned per table. Read and written only through store/AutoInc.h.
inline constexpr const char *autoIncTable = "_autoinc";
QString createAutoIncTable();

} // namespace store::sql
