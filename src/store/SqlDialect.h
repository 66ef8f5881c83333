#pragma once
#include "store/Dialect.h"

#include <QString>
#include <QStringList>

// SQL where SQLite and the PostgreSQL server differ, one helper for each
// difference, so that modules write their SQL once. Everything else the
// modules write is the common subset: ?, ?N and :name parameters, names in
// any letter case, || between texts, coalesce, nullif, substr, CAST(... AS
// INTEGER), COLLATE NOCASE, LIMIT/OFFSET, INSERT ... ON CONFLICT, LIKE (letter
// case ignored) and GLOB, and ORDER BY with SQLite's place for nulls (the
// server's statements are rewritten so, see toServerSql).
//
// What the helpers do not hide: the number of rows a statement changed comes
// from Database::changedRows() (no SQL asks the engine), the rowid of a new
// row from Database::lastInsertRowid().
namespace store::sql {

// The direction of an ORDER BY term with nulls first when ascending and last
// when descending, as SQLite sorts them (the server sorts nulls as the
// highest value otherwise).
QString orderDirection(Dialect dialect, bool descending);

// Today's date in the stored form (text YYYY-MM-DD, the local date).
QString today(Dialect dialect);

// The year and the month of a stored date as integers (both dialects).
QString yearOf(const QString &dateExpr);
QString monthOf(const QString &dateExpr);

// `parts` joined as text: each part is made text first, since the server
// joins only texts (SQLite any value).
QString concat(const QStringList &parts);

// `a` + `b` of integers (Currency amounts) that fails the statement when the
// sum leaves 64 bits, where SQLite would quietly make it a REAL (its abs() of
// the smallest integer raises "integer overflow"); the server fails such a
// sum by itself.
QString checkedSum(Dialect dialect, const QString &a, const QString &b);

// INSERT INTO `table` (`columns`) VALUES (`values`) that, when a row with the
// same `key` columns exists, runs `update` (a SET list; the existing row's
// columns by their names, the new values as excluded.<column>) on it
// instead. `key` must be the columns of a unique index. A bound amount that
// may pass 2^31 is written CAST(? AS BIGINT) in `values` or `update`: the
// server would otherwise read a parameter it has no column for as a 32-bit
// integer.
QString upsert(const QString &table, const QStringList &columns, const QStringList &values,
    const QStringList &key, const QString &update);

} // namespace store::sql
