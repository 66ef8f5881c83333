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
    // Whether parameter $n stands after GLOB: its value is a GLOB pattern,
    // bound as the regular expression of globToRegex.
    QList<bool> globs;
};

// SQLite's GLOB pattern (* any text, ? one character, [...] a set of
// characters, [^...] any other, matched case-sensitively against the whole
// text) as a regular expression of the server's ~ operator that matches
// exactly the same texts. A set left open matches nothing, as in SQLite.
QString globToRegex(const QString &glob);

// Rewrites the parameters: "?" takes the number after the highest so far,
// "?N" is $N, ":name" takes a number at its first use and keeps it. Quoted
// names are lower-cased, since the server keeps a company's tables and fields
// under lower-case names (the form unquoted names fold to), so "JVCtl" and
// JVCtl name the same table on both back ends. String literals and comments
// are copied as they stand.
//
// Where the dialects' operators differ: LIKE becomes ILIKE (SQLite's LIKE
// ignores letter case), and GLOB, which the server lacks, its regular
// expression match: "x GLOB ?" is "x ~ $1" with the bound pattern made a
// regular expression (globs), "x NOT GLOB 'a*'" is "x !~ '^a.*$'". Each term
// of an ORDER BY that does not say where its nulls go gets SQLite's place for
// them: NULLS FIRST going up, NULLS LAST going down (DESC).
ServerSqlText toServerSql(const QString &sql);

} // namespace store
