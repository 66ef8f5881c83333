/*
 * Builds the SQLite statements that create a company's tables, indexes and counter table from the
 * schema definitions. The functions only return text and run nothing. They share quote(), so names
 * with unusual characters stay whole.
 */
#include "store/Sql.h"

namespace store::sql {

// Doubles inner quotes, so a"b becomes "a""b".
QString quote(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString columnType(FieldType type)
{
    switch (type) {
    case FieldType::Float:
        return QStringLiteral("REAL");
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Date:
        return QStringLiteral("TEXT");
    // The remaining types are stored as whole numbers, Currency among them in ten-thousandths:
    // 12.5 is kept as 125000.
    default:
        return QStringLiteral("INTEGER");
    }
}

QString createTable(const TableDef &table)
{
    QStringList columns;
    for (const FieldDef &f : table.fields) {
        QString c = quote(f.name) + QLatin1Char(' ') + columnType(f.type);
        if (f.required)
            c += QLatin1String(" NOT NULL");
        columns.append(c);
    }
    // Both values go into one arg() call, which fills them in a single pass, so a "%2" inside a
    // name is not replaced.
    return QStringLiteral("CREATE TABLE %1 (%2)")
            .arg(quote(table.name), columns.join(QLatin1String(", ")));
}

// Table and index name are joined before quoting, so index Main of table JVCtl becomes the single
// identifier "JVCtl$Main".
QString indexName(const TableDef &table, const IndexDef &index)
{
    return quote(table.name + QLatin1Char('$') + index.name);
}

QStringList createIndexes(const TableDef &table)
{
    QStringList out;
    for (const IndexDef &ix : table.indexes) {
        QStringList terms;
        // Each entry is a position in table.fields and must lie within it. COLLATE has to come
        // before DESC in the term.
        for (int col : ix.columns) {
            const FieldDef &f = table.fields[col];
            QString t = quote(f.name);
            if (ix.caseInsensitive && f.type == FieldType::Text)
                t += QLatin1String(" COLLATE NOCASE");
            if (ix.descending)
                t += QLatin1String(" DESC");
            terms.append(t);
        }
        out.append(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                           .arg(ix.primary || ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                                indexName(table, ix), quote(table.name),
                                terms.join(QLatin1String(", "))));
    }
    return out;
}

// The key ignores ASCII letter case, so JVCtl and jvctl share one counter row.
QString createAutoIncTable()
{
    return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (TableName TEXT PRIMARY KEY COLLATE NOCASE,"
                   " LastValue INTEGER NOT NULL)")
            .arg(quote(QLatin1String(autoIncTable)));
}

} // namespace store::sql
