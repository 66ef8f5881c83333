#include "store/ServerSql.h"

#include <QHash>

namespace store {

namespace {

    bool isNameStart(QChar c)
    {
        return c.isLetter() || c == QLatin1Char('_');
    }

    bool isNamePart(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_');
    }

} // namespace

ServerSqlText toServerSql(const QString &sql)
{
    ServerSqlText out;
    out.text.reserve(sql.size() + 8);
    QHash<QString, int> named;
    const auto numberFor = [&](int n, const QString &name) {
        while (out.names.size() < n)
            out.names.append(QString());
        if (!name.isEmpty())
            out.names[n - 1] = name;
        out.text += QLatin1Char('$') + QString::number(n);
    };
    const int size = int(sql.size());
    int i = 0;
    while (i < size) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            const int end = sql.indexOf(QLatin1Char('\''), i + 1);
            const int stop = end < 0 ? size : end + 1;
            out.text += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('"')) {
            int end = i + 1;
            while (end < size
                && !(sql[end] == QLatin1Char('"')
                    && (end + 1 >= size || sql[end + 1] != QLatin1Char('"'))))
                end += sql[end] == QLatin1Char('"') ? 2 : 1;
            const int stop = end < size ? end + 1 : size;
            out.text += QStringView(sql).mid(i, stop - i).toString().toLower();
            i = stop;
        } else if (c == QLatin1Char('-') && i + 1 < size && sql[i + 1] == QLatin1Char('-')) {
            int end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? size : end;
            out.text += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < size && sql[i + 1] == QLatin1Char('*')) {
            int end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? size : end + 2;
            out.text += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('?')) {
            int end = i + 1;
            while (end < size && sql[end].isDigit())
                ++end;
            const int n
                = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : int(out.names.size()) + 1;
            numberFor(n, QString());
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < size && isNameStart(sql[i + 1])
            && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            int end = i + 1;
            while (end < size && isNamePart(sql[end]))
                ++end;
            const QString name = sql.mid(i, end - i);
            int n = named.value(name);
            if (n == 0) {
                n = int(out.names.size()) + 1;
                named.insert(name, n);
            }
            numberFor(n, name);
            i = end;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace store
