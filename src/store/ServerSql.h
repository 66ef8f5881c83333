#pragma once
#include <QString>
#include <QStringList>

namespace store {

// A statement written for the store (SQLite's parameter forms, names in any
// letter case) in the form the database server takes.
struct ServerSqlText
{
    QString text; // parameters as $1, $2, ...
    // The name of each parameter as written (":name"), empty for '?' and
    // '?N'; parameter $n is names[n - 1].
    QStringList names;
};

// Rewrites the parameters: "?" takes the number after the highest so far,
// "?N" is $N, ":name" takes a number at its first use and keeps it. Quoted
// names are lower-cased, since the server keeps a company's tables and fields
// under lower-case names (the form unquoted names fold to), so "JVCtl" and
// JVCtl name the same table on both back ends. String literals and comments
// are copied as they stand.
ServerSqlText toServerSql(const QString &sql);

} // namespace store
