#pragma once
#include "store/Dialect.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>

// SQL text the store builds from the schema. Internal to the store.
namespace store::sql {

// `name` as a quoted SQL identifier.
QString quote(const QString &name);

// Declared column type of a field: INTEGER, REAL or TEXT (see Values.h for
// what each type stores). On a server the nearest type of the same stored
// form: text (Text, Memo, Date as YYYY-MM-DD), smallint (SmallInt, Boolean
// 0/1), integer (Integer, AutoInc), bigint (Currency in ten-thousandths),
// double precision (Float).
QString columnType(FieldType type, Dialect dialect = Dialect::sqlite);

// CREATE TABLE for `table`: fields in order, NOT NULL for required fields.
// On a server the names are lower case (so that unquoted names in the
// modules' SQL find them) and a last column "rowid" numbers the rows, as
// SQLite's own rowid does.
QString createTable(const TableDef &table, Dialect dialect = Dialect::sqlite);

// CREATE INDEX for each index in order. The primary index is the only unique
// one; descending and case-insensitive options go into the index so that the
// datasets' ORDER BY runs along it.
QStringList createIndexes(const TableDef &table, Dialect dialect = Dialect::sqlite);

// The collation a case-insensitive index or comparison names: SQLite's
// NOCASE; on a server a collation of that name made with the tables (see
// createNoCaseCollation), so "COLLATE NOCASE" reads the same on both.
QString createNoCaseCollation();

// Name of the SQL index for `index` of `table` (index names repeat across
// tables, SQL index names may not).
QString indexName(const TableDef &table, const IndexDef &index);

// The store's private table of AutoInc counters: the highest value ever
// assigned per table. Read and written only through store/AutoInc.h.
inline constexpr const char *autoIncTable = "_autoinc";
QString createAutoIncTable(Dialect dialect = Dialect::sqlite);

} // namespace store::sql
