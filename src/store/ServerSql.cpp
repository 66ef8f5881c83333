/*
 * Translates SQLite-flavoured statements into PostgreSQL's form in a single left-to-right pass.
 * toServerSql looks at the character at hand to tell literals, quoted names, comments, parameters
 * and words apart, and appends each to the output, changed or as it stands. Two pieces of state
 * run across tokens: whether a GLOB operand is still awaited, and which ORDER BY lists are open at
 * which bracket depth. Patterns written in the text go through globToRegex at once, while
 * parameters standing after GLOB are only flagged in the result.
 */
#include "store/ServerSql.h"

#include <QHash>

#include <vector>

namespace store {

namespace {

    // isLetter() follows Unicode, so names in Chinese or other scripts are scanned as whole words
    // too.
    bool isNameStart(QChar c)
    {
        return c.isLetter() || c == QLatin1Char('_');
    }

    bool isNamePart(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_');
    }

    // `c` matching itself in a regular expression, outside a bracket or in
    // one: every ASCII character that is not a letter or digit is escaped
    // (the server reads "\" before any of them as the character itself).
    QString regexLiteral(QChar c)
    {
        if (c.unicode() < 0x80 && !c.isLetterOrNumber())
            return QLatin1Char('\\') + QString(c);
        return c;
    }

    // A regular expression that matches no text at all: a character after
    // the end.
    const QLatin1String matchesNothing("$.");

} // namespace

// Builds the expression piece by piece between "^" and "$", which make it cover the whole text as
// GLOB does. For example "a*[^0-9]" becomes "^a.*[^0-9]$", and "1.?" becomes "^1\..$", with the
// dot escaped because it is an ordinary character in GLOB.
QString globToRegex(const QString &glob)
{
    QString out = QStringLiteral("^");
    const int size = int(glob.size());
    for (int i = 0; i < size; ++i) {
        const QChar c = glob[i];
        if (c == u'*') {
            out += QLatin1String(".*");
        } else if (c == u'?') {
            out += u'.';
        } else if (c != u'[') {
            out += regexLiteral(c);
        } else {
            // A set as SQLite reads it: "^" first negates, "]" first is a
            // member, "a-z" a range, "-" elsewhere a member.
            int j = i + 1;
            const bool negated = j < size && glob[j] == u'^';
            if (negated)
                ++j;
            QString members;
            QChar prior;
            bool hasPrior = false;
            // A "]" in first place cannot close the set, so "[]" stays open and matches nothing.
            // It is not recorded as prior, so a "-" right after it is a plain member.
            if (j < size && glob[j] == u']') {
                members += regexLiteral(glob[j]);
                ++j;
            }
            while (j < size && glob[j] != u']') {
                const QChar m = glob[j];
                // A hyphen makes a range only between two members: in "[a-]" it stands for itself.
                // After a range hasPrior is false, so in "[a-c-e]" the second hyphen is a member
                // and not the start of another range.
                if (m == u'-' && hasPrior && j + 1 < size && glob[j + 1] != u']') {
                    const QChar to = glob[j + 1];
                    // A range that runs downwards holds nothing; the prior
                    // character is a member already.
                    if (prior <= to)
                        members += QLatin1Char('-') + regexLiteral(to);
                    hasPrior = false;
                    j += 2;
                } else {
                    members += regexLiteral(m);
                    prior = m;
                    hasPrior = true;
                    ++j;
                }
            }
            if (j >= size)
                return matchesNothing; // the set is never closed
            out += (negated ? QLatin1String("[^") : QLatin1String("[")) + members + u']';
            i = j;
        }
    }
    out += u'$';
    return out;
}

// Each branch of the loop consumes one whole token and moves i past it, so quotes, question marks
// and keywords inside literals, quoted names and comments are never taken for syntax.
ServerSqlText toServerSql(const QString &sql)
{
    ServerSqlText out;
    out.text.reserve(sql.size() + 8);
    QHash<QString, int> named;
    bool globNext = false; // the operand after GLOB is still to come
    // Writes $n and makes sure names and globs have a slot for it. "?3" in a statement without
    // earlier parameters creates three slots, so both lists keep the same length and a following
    // "?" becomes $4.
    const auto numberFor = [&](int n, const QString &name) {
        while (out.names.size() < n) {
            out.names.append(QString());
            out.globs.append(false);
        }
        if (!name.isEmpty())
            out.names[n - 1] = name;
        if (globNext)
            out.globs[n - 1] = true;
        globNext = false;
        out.text += QLatin1Char('$') + QString::number(n);
    };
    // The ORDER BY lists open at each bracket depth, so that each term sorts
    // nulls as SQLite does: first going up, last going down.
    struct Ordering
    {
        int depth;
        bool nulls = false; // the term says where its nulls go
        bool descending = false;
    };
    std::vector<Ordering> orderings;
    int depth = 0;
    QString lastWord; // upper case; empty when something else came after it
    // Only tokens at the depth of the innermost list count: in "ORDER BY coalesce(a, b) DESC, c"
    // the comma inside the brackets does not end a term.
    const auto inOrdering = [&] { return !orderings.empty() && orderings.back().depth == depth; };
    // Ends the current term and resets its flags for the next one. The insertion goes before
    // trailing blanks, so "ORDER BY a LIMIT 5" becomes "ORDER BY a NULLS FIRST LIMIT 5". It must
    // run before the token that ends the term is appended.
    const auto endTerm = [&] {
        Ordering &o = orderings.back();
        if (!o.nulls) {
            int at = int(out.text.size());
            while (at > 0 && out.text[at - 1].isSpace())
                --at;
            out.text.insert(
                at, o.descending ? QLatin1String(" NULLS LAST") : QLatin1String(" NULLS FIRST"));
        }
        o.nulls = false;
        o.descending = false;
    };
    const int size = int(sql.size());
    int i = 0;
    while (i < size) {
        const QChar c = sql[i];
        // Blanks keep lastWord, so ORDER and BY are paired across any spacing. Other characters
        // that cannot start a name clear it.
        if (!c.isSpace() && !isNameStart(c))
            lastWord.clear();
        if (c == QLatin1Char('\'')) {
            // A doubled quote needs no care when copying: 'it''s' passes through as two literals
            // side by side, which gives the same text.
            const int end = sql.indexOf(QLatin1Char('\''), i + 1);
            const int stop = end < 0 ? size : end + 1;
            if (globNext && end >= 0) {
                // A pattern written in the text: its own quotes are doubled.
                QString pattern = sql.mid(i + 1, end - i - 1);
                int close = end;
                // A pattern must be whole before it is translated, so the pieces around doubled
                // quotes are joined here: 'it''s*' yields it's*. The quotes are doubled again once
                // the expression is built.
                while (close + 1 < size && sql[close + 1] == QLatin1Char('\'')) {
                    const int next = sql.indexOf(QLatin1Char('\''), close + 2);
                    if (next < 0)
                        break;
                    pattern += QLatin1Char('\'') + sql.mid(close + 2, next - close - 2);
                    close = next;
                }
                QString regex = globToRegex(pattern);
                regex.replace(QLatin1Char('\''), QLatin1String("''"));
                out.text += QLatin1Char('\'') + regex + QLatin1Char('\'');
                globNext = false;
                i = close + 1;
                continue;
            }
            globNext = false;
            out.text += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('"')) {
            // A doubled quote inside the name is stepped over as a pair, so it does not end the
            // name.
            int end = i + 1;
            while (end < size
                && !(sql[end] == QLatin1Char('"')
                    && (end + 1 >= size || sql[end + 1] != QLatin1Char('"'))))
                end += sql[end] == QLatin1Char('"') ? 2 : 1;
            const int stop = end < size ? end + 1 : size;
            out.text += QStringView(sql).mid(i, stop - i).toString().toLower();
            globNext = false;
            i = stop;
        } else if (c == QLatin1Char('-') && i + 1 < size && sql[i + 1] == QLatin1Char('-')) {
            // The newline is left for the next round, which copies it like any other blank.
            // globNext is untouched, so a comment may stand between GLOB and its operand.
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
            // A pattern's value is bound otherwise than the same name elsewhere.
            const QString key = globNext ? name + QLatin1String("\x01glob") : name;
            int n = named.value(key);
            if (n == 0) {
                n = int(out.names.size()) + 1;
                named.insert(key, n);
            }
            numberFor(n, name);
            i = end;
        } else if (isNameStart(c) && (i == 0 || !isNamePart(sql[i - 1]))) {
            int end = i + 1;
            while (end < size && isNamePart(sql[end]))
                ++end;
            const QStringView word = QStringView(sql).mid(i, end - i);
            const QString upper = word.toString().toUpper();
            // A word after GLOB means the operand is an expression or a name, so a parameter
            // further on must not be flagged as the pattern.
            globNext = false;
            if (upper == u"BY" && lastWord == u"ORDER") {
                orderings.push_back({ depth });
            } else if (inOrdering()) {
                // Words that can follow an ORDER BY list, in a statement or in a window
                // definition. Each ends the last term and closes the list.
                static const QStringList ends { "LIMIT", "OFFSET", "FETCH", "FOR", "ROWS", "RANGE",
                    "GROUPS", "UNION", "EXCEPT", "INTERSECT", "WINDOW" };
                if (ends.contains(upper)) {
                    endTerm();
                    orderings.pop_back();
                } else if (upper == u"NULLS") {
                    orderings.back().nulls = true;
                } else if (upper == u"DESC" || upper == u"ASC") {
                    orderings.back().descending = upper == u"DESC";
                }
            }
            lastWord = upper;
            if (word.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0) {
                out.text += QLatin1String("ILIKE");
            } else if (word.compare(QLatin1String("GLOB"), Qt::CaseInsensitive) == 0) {
                // "NOT GLOB" is the operator "!~".
                int kept = int(out.text.size());
                while (kept > 0 && out.text[kept - 1].isSpace())
                    --kept;
                // NOT has already been copied, so it is looked for at the end of the output and
                // cut off again. The character before it is checked so that a name merely ending
                // in "not" is left whole.
                const bool negated = kept >= 3
                    && QStringView(out.text)
                            .mid(kept - 3, 3)
                            .compare(QLatin1String("NOT"), Qt::CaseInsensitive)
                        == 0
                    && (kept == 3 || !isNamePart(out.text[kept - 4]));
                if (negated)
                    out.text.truncate(kept - 3);
                out.text += negated ? QLatin1String("!~") : QLatin1String("~");
                globNext = true;
            } else {
                out.text += word;
            }
            i = end;
        } else {
            if (!c.isSpace())
                globNext = false;
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(';')) {
                // A bracket closes the list opened inside it, as in "OVER (ORDER BY a)". This has
                // to happen before depth drops, or inOrdering() would compare with the outer
                // level.
                if (inOrdering()) {
                    endTerm();
                    orderings.pop_back();
                }
                if (c == QLatin1Char(')'))
                    --depth;
            } else if (c == QLatin1Char(',') && inOrdering()) {
                endTerm();
            }
            out.text += c;
            ++i;
        }
    }
    // A list that runs to the end of the statement has met no token to close it, so its last term
    // is completed here.
    while (!orderings.empty()) {
        endTerm();
        orderings.pop_back();
    }
    return out;
}

} // namespace store
