/*
 * Returns SQL fragments as text, choosing by dialect where the two engines need different wording.
 * Arguments are pasted in unquoted and unchecked, so callers pass finished SQL.
 */
#include "store/SqlDialect.h"

namespace store::sql {

QString orderDirection(Dialect dialect, bool descending)
{
    if (dialect == Dialect::server)
        return descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST");
    return descending ? QStringLiteral(" DESC") : QString();
}

QString today(Dialect dialect)
{
    return dialect == Dialect::server ? QStringLiteral("to_char(current_date, 'YYYY-MM-DD')")
                                      : QStringLiteral("date('now', 'localtime')");
}

// substr counts from 1: '2024-03-15' gives '2024' here and '03', thus 3, in monthOf.
QString yearOf(const QString &dateExpr)
{
    return QStringLiteral("CAST(substr(%1, 1, 4) AS INTEGER)").arg(dateExpr);
}

QString monthOf(const QString &dateExpr)
{
    return QStringLiteral("CAST(substr(%1, 6, 2) AS INTEGER)").arg(dateExpr);
}

// A null part makes the whole result null, as || does. The list needs at least one part, since an
// empty one yields "()".
QString concat(const QStringList &parts)
{
    QStringList texts;
    for (const QString &p : parts)
        texts.append(QStringLiteral("CAST(%1 AS TEXT)").arg(p));
    return u'(' + texts.join(QLatin1String(" || ")) + u')';
}

QString checkedSum(Dialect dialect, const QString &a, const QString &b)
{
    const QString sum = QStringLiteral("%1 + %2").arg(a, b);
    if (dialect == Dialect::server)
        return u'(' + sum + u')';
    // The sum's text appears twice, so a bare "?" in an operand would become two parameters.
    // Operands must not be null: typeof then gives 'null' and the ELSE fails the statement.
    return QStringLiteral("CASE WHEN typeof(%1) = 'integer' THEN %1"
                          " ELSE abs(-9223372036854775807 - 1) END")
        .arg(sum);
}

// Columns and values pair up by position, so both lists need the same length and order.
QString upsert(const QString &table, const QStringList &columns, const QStringList &values,
    const QStringList &key, const QString &update)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO UPDATE SET %5")
        .arg(table, columns.join(QLatin1String(", ")), values.join(QLatin1String(", ")),
            key.join(QLatin1String(", ")), update);
}

} // namespace store::sql
