/*
 * Turns one SELECT statement into the form SQLite runs, or throws SqlError with the offset of the
 * trouble. The text becomes a flat token list, then a tree in which each bracket pair is one node;
 * translateSql checks that tree and Translator writes it back as text. For each SELECT level a
 * Scope records tables, aliases and the TOP count, then passes mark nodes with a prefix, suffix or
 * new body, and a last loop writes them in order. The passes leave a node's type and text alone,
 * so later passes still see what was written. Column kinds come only from the caller's lookup.
 */
#include "store/SqlTranslate.h"

#include "base/Money.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <vector>

namespace store {

// The positions given here are zero-based offsets into the text handed to translateSql, as lex
// stamps them on the tokens.
SqlError::SqlError(const QString &detail, int position)
    : TextError(QStringLiteral("SQL 语句"), detail, position)
{ }

namespace {

    // Deeper than any statement of the program; guards the recursive render.
    constexpr int kMaxDepth = 200;

    // lex makes every kind but Group. nest replaces all "(" and ")" operators by Group nodes, so
    // code that works on the tree never meets a bracket token.
    enum class T { Space, Comment, Word, QIdent, String, Number, Param, Op, Group };

    // One token, or one bracket pair with its contents. Rewrites are stored beside the original
    // text instead of over it, which lets several passes work on one node without hiding its
    // meaning from each other.
    struct Node
    {
        T type = T::Space;
        QString text; // as written; for QIdent the name without quotes
        int pos = 0;
        // Since C++17 a vector may be declared of the still incomplete Node, which lets the tree
        // own its children by value.
        std::vector<Node> children; // Group only

        // Rewrites decided while rendering; `body` replaces the text.
        QString prefix;
        // Prefix and suffix are written even when the node has a body or is consumed. A wrapper
        // around "UPPER(x)" can therefore open on the name and close on the group.
        QString suffix;
        // Unset means "write the node as it is"; an empty string means "write nothing". That is
        // how dropped words and the closing ';' vanish.
        std::optional<QString> body;
        bool keep = false; // a table name or alias: never treated as a column
        bool consumed = false; // a group already written by its function name
    };

    using Nodes = std::vector<Node>;

    // Both kinds can name a table, column or alias, but only a Word can be a keyword: a quoted
    // "Order" stays a name.
    bool isWordLike(const Node &n)
    {
        return n.type == T::Word || n.type == T::QIdent;
    }

    bool isOp(const Node &n, const char *op)
    {
        return n.type == T::Op && n.text == QLatin1String(op);
    }

    bool isWord(const Node &n, const char *word)
    {
        return n.type == T::Word && n.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    const QSet<QString> &keywords()
    {
        // buildScope takes a plain word after a table as its alias unless it is listed here.
        // Without ORDER in the set, "FROM Client ORDER BY Name" would give Client the alias ORDER.
        // Entries must be upper case, because isKeyword looks up the upper-cased text.
        static const QSet<QString> set = [] {
            QSet<QString> s;
            for (const char *w :
                { "SELECT", "DISTINCT", "ALL", "TOP", "FROM", "WHERE", "GROUP", "BY", "HAVING",
                    "ORDER", "ASC", "DESC", "AS", "ON", "JOIN", "INNER", "LEFT", "RIGHT", "OUTER",
                    "FULL", "CROSS", "NATURAL", "USING", "AND", "OR", "NOT", "NULL", "IS", "IN",
                    "LIKE", "BETWEEN", "EXISTS", "CASE", "WHEN", "THEN", "ELSE", "END", "UNION",
                    "INTERSECT", "EXCEPT", "LIMIT", "OFFSET", "ESCAPE", "COLLATE", "NOCASE",
                    "IGNORE", "TRUE", "FALSE", "DATE", "TIME", "TIMESTAMP", "CURRENT_DATE",
                    "CURRENT_TIME", "CURRENT_TIMESTAMP", "FOR", "LEADING", "TRAILING", "BOTH" })
                s.insert(QString::fromLatin1(w));
            return s;
        }();
        return set;
    }

    bool isKeyword(const Node &n)
    {
        return n.type == T::Word && keywords().contains(n.text.toUpper());
    }

    // The passes use this on the neighbours of an operand, to tell whether it stands alone or is
    // part of a larger calculation.
    bool isArithmetic(const Node &n)
    {
        return n.type == T::Op
            && (n.text == QLatin1String("+") || n.text == QLatin1String("-")
                || n.text == QLatin1String("*") || n.text == QLatin1String("/")
                || n.text == QLatin1String("%") || n.text == QLatin1String("||"));
    }

    bool isComparison(const Node &n)
    {
        if (n.type != T::Op)
            return false;
        for (const char *op : { "=", "==", "<>", "!=", "<", ">", "<=", ">=" })
            if (n.text == QLatin1String(op))
                return true;
        return false;
    }

    QString quotedName(const QString &name)
    {
        // Doubling inner quotes reverses what lex did when it read the name. Names written in
        // square brackets come out in double quotes too, so [Unit Price] becomes "Unit Price".
        QString n = name;
        n.replace(u'"', QStringLiteral("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }

    // ---------------------------------------------------------------- lexer

    Nodes lex(const QString &s)
    {
        Nodes out;
        const int n = s.size();
        int i = 0;
        // Checks the bound itself, so callers may probe one past the end. Only ASCII digits count.
        const auto isDigit = [&](int k) { return k < n && s.at(k) >= u'0' && s.at(k) <= u'9'; };
        // Each branch moves i past its token or throws, so the loop ends. No character is lost:
        // blanks and comments become tokens too and reach the output as written.
        while (i < n) {
            Node t;
            t.pos = i;
            const QChar c = s.at(i);
            if (c.isSpace()) {
                int j = i;
                while (j < n && s.at(j).isSpace())
                    ++j;
                t.type = T::Space;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
                // The line break stays outside the comment and becomes part of the next blank
                // token. A comment on the last line has no line break and runs to the end.
                int j = s.indexOf(u'\n', i);
                if (j < 0)
                    j = n;
                t.type = T::Comment;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
                const int j = s.indexOf(QStringLiteral("*/"), i + 2);
                if (j < 0)
                    throw SqlError(QStringLiteral("注释缺少结束标记"), i);
                t.type = T::Comment;
                t.text = s.mid(i, j + 2 - i);
                i = j + 2;
            } else if (c == u'\'' || c == u'"') {
                // A doubled quote inside the text is one literal quote, not the end: 'it''s' is a
                // single token. j finishes one past the closing quote.
                int j = i + 1;
                bool closed = false;
                while (j < n) {
                    if (s.at(j) == c) {
                        if (j + 1 < n && s.at(j + 1) == c) {
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    ++j;
                }
                if (!closed)
                    throw SqlError(c == u'\'' ? QStringLiteral("字符串缺少结束引号")
                                              : QStringLiteral("名称缺少结束引号"),
                        i);
                if (c == u'\'') {
                    t.type = T::String;
                    // A string keeps its quotes and doubled quotes, so it can be written back
                    // unchanged.
                    t.text = s.mid(i, j - i);
                } else {
                    t.type = T::QIdent;
                    // The length leaves out both quotes. For "a""b" at offset 0, j is 6, the four
                    // characters a""b are cut out, and the stored name is a"b.
                    t.text = s.mid(i + 1, j - i - 2)
                                 .replace(QStringLiteral("\"\""), QStringLiteral("\""));
                }
                i = j;
            } else if (c == u'[') {
                const int j = s.indexOf(u']', i + 1);
                if (j < 0)
                    throw SqlError(QStringLiteral("名称缺少 ']'"), i);
                t.type = T::QIdent;
                t.text = s.mid(i + 1, j - i - 1);
                i = j + 1;
            } else if (c.isLetter() || c == u'_') {
                int j = i + 1;
                while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                    ++j;
                t.type = T::Word;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (isDigit(i) || (c == u'.' && isDigit(i + 1))) {
                int j = i;
                while (isDigit(j))
                    ++j;
                if (j < n && s.at(j) == u'.') {
                    ++j;
                    while (isDigit(j))
                        ++j;
                }
                if (j < n && (s.at(j) == u'e' || s.at(j) == u'E')) {
                    // The exponent is taken only if a digit follows. "12e+3" is one number, while
                    // "12e" gives the number 12 and then the word e.
                    int k = j + 1;
                    if (k < n && (s.at(k) == u'+' || s.at(k) == u'-'))
                        ++k;
                    if (isDigit(k)) {
                        j = k;
                        while (isDigit(j))
                            ++j;
                    }
                }
                t.type = T::Number;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (c == u':' && i + 1 < n && (s.at(i + 1).isLetter() || s.at(i + 1) == u'_')) {
                int j = i + 1;
                while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                    ++j;
                t.type = T::Param;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (c == u'?') {
                t.type = T::Param;
                t.text = QStringLiteral("?");
                ++i;
            } else {
                // Pairs are tried before single characters; otherwise "<=" would split into "<"
                // and "=" and isComparison would see two operators. At the end of the text the
                // pair is one character long and matches none of them.
                static const QStringList twoChar { "<>", "<=", ">=", "!=", "||", "==" };
                const QString two = s.mid(i, 2);
                if (twoChar.contains(two)) {
                    t.text = two;
                } else if (QStringLiteral("=<>+-*/%,.();").contains(c)) {
                    t.text = QString(c);
                } else {
                    throw SqlError(QStringLiteral("无法识别的字符 '%1'").arg(c), i);
                }
                t.type = T::Op;
                i += t.text.size();
            }
            out.push_back(std::move(t));
        }
        return out;
    }

    // Nests the tokens by parentheses: each "( ... )" becomes one Group node.
    Nodes nest(Nodes flat)
    {
        // stack holds the list being filled for each open bracket, with the outermost list at the
        // bottom, so it is always one longer than opens, which holds the offsets of the "(".
        std::vector<Nodes> stack(1);
        std::vector<int> opens;
        for (Node &t : flat) {
            if (isOp(t, "(")) {
                // Checked before a level is opened: 200 open brackets are allowed and the next one
                // throws. This bounds the tree here, before any recursive code walks it.
                if (int(opens.size()) >= kMaxDepth)
                    throw SqlError(QStringLiteral("括号嵌套过深"), t.pos);
                opens.push_back(t.pos);
                stack.emplace_back();
            } else if (isOp(t, ")")) {
                if (opens.empty())
                    throw SqlError(QStringLiteral("括号不配对"), t.pos);
                Node g;
                g.type = T::Group;
                g.pos = opens.back();
                // The finished list has to be moved out before the pop, and the new group then
                // goes into the list that the pop uncovers. "a (b (c))" so ends as a, a blank and
                // one group that holds another.
                g.children = std::move(stack.back());
                stack.pop_back();
                opens.pop_back();
                stack.back().push_back(std::move(g));
            } else {
                stack.back().push_back(std::move(t));
            }
        }
        if (!opens.empty())
            throw SqlError(QStringLiteral("括号不配对"), opens.back());
        // front() gives a reference, so without the move the whole tree would be copied.
        return std::move(stack.front());
    }

    // Lists the indexes of the nodes in [from, to) that are neither blank nor comment. Two kinds
    // of number follow from it: a position in this list, used to look at neighbours, and the node
    // index stored there. nodes[sig[k]] goes from one to the other, and mixing them up picks the
    // wrong token.
    std::vector<int> significant(const Nodes &nodes, int from, int to)
    {
        std::vector<int> sig;
        for (int i = from; i < to; ++i)
            if (nodes[i].type != T::Space && nodes[i].type != T::Comment)
                sig.push_back(i);
        return sig;
    }

    // ---------------------------------------------------------------- scopes

    struct Source
    {
        QString alias; // as written, or the table name
        QString table; // empty for a derived table
    };

    struct Scope
    {
        const Scope *parent = nullptr;
        std::vector<Source> sources;
        QHash<QString, QString> selectQualified; // column (lower) -> alias shown in the select list
        QStringList starAliases; // "X.*" of the select list, lower case, in order
        QString limit; // TOP n, written as LIMIT n
    };

    bool startsSelect(const Nodes &nodes)
    {
        const auto sig = significant(nodes, 0, int(nodes.size()));
        return !sig.empty() && isWord(nodes[sig.front()], "SELECT");
    }

    bool endsClause(const Node &n)
    {
        // Callers test nodes of one level only. A WHERE inside a subquery is hidden in its group
        // and does not end the outer clause.
        for (const char *w :
            { "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "EXCEPT", "LIMIT" })
            if (isWord(n, w))
                return true;
        return false;
    }

    bool isJoinWord(const Node &n)
    {
        for (const char *w :
            { "JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "FULL", "CROSS", "NATURAL" })
            if (isWord(n, w))
                return true;
        return false;
    }

    bool endsExpression(const Node &n)
    {
        // Settles two ambiguous cases: a name right after such a token is read as an alias without
        // AS, and a minus after it as a subtraction instead of a sign.
        return (n.type == T::Word && !isKeyword(n)) || n.type == T::QIdent || n.type == T::Group
            || n.type == T::String || n.type == T::Number || n.type == T::Param || isOp(n, "*")
            || isWord(n, "NULL") || isWord(n, "TRUE") || isWord(n, "FALSE");
    }

    // Drops a word from the output together with the blank after it.
    void drop(Nodes &nodes, int i)
    {
        // i is a node index, not a position in a significant list. The blank goes too so that no
        // double gap remains, and rewriteWord later skips the node because it has a body.
        nodes[i].body = QString();
        if (i + 1 < int(nodes.size()) && nodes[i + 1].type == T::Space)
            nodes[i + 1].body = QString();
    }

    // Reads the select list and FROM clause of one SELECT level, marking table
    // names and aliases so that the column pass leaves them alone.
    Scope buildScope(Nodes &nodes, const Scope *parent)
    {
        Scope scope;
        scope.parent = parent;
        const auto sig = significant(nodes, 0, int(nodes.size()));
        // Position 0 is taken to be SELECT without a test, so callers must check that first, as
        // translateSql and startsSelect do.
        size_t k = 1; // after SELECT
        while (
            k < sig.size() && (isWord(nodes[sig[k]], "DISTINCT") || isWord(nodes[sig[k]], "ALL")))
            ++k;
        if (k + 1 < sig.size() && isWord(nodes[sig[k]], "TOP")
            && nodes[sig[k + 1]].type == T::Number) {
            // SQLite has no TOP, so the count is kept for render to write at the end of this
            // level: "SELECT TOP 10 Name FROM Client" becomes "SELECT Name FROM Client LIMIT 10".
            // The test for a number leaves a column called Top alone.
            scope.limit = nodes[sig[k + 1]].text;
            drop(nodes, sig[k]);
            drop(nodes, sig[k + 1]);
            k += 2;
        }
        // The FROM of EXTRACT, TRIM or a subquery sits inside a group and cannot be mistaken for
        // this one. Without a FROM, from ends at sig.size() and the source loop below does not
        // run.
        size_t from = k;
        while (from < sig.size() && !isWord(nodes[sig[from]], "FROM"))
            ++from;

        // Select items: aliases and the columns shown with their table.
        size_t itemStart = k;
        // Runs up to and including from, so the last item, which has no comma after it, is closed
        // as well. The e < from test must come first, because sig[from] may not exist.
        for (size_t e = k; e <= from; ++e) {
            if (e < from && !isOp(nodes[sig[e]], ","))
                continue;
            const size_t itemEnd = e;
            // An alias needs something before it, hence at least two tokens. In "Price Cost" the
            // word Cost is the alias; in "C.Name" the dot before Name shows that it is a column.
            if (itemEnd >= itemStart + 2) {
                Node &last = nodes[sig[itemEnd - 1]];
                const Node &before = nodes[sig[itemEnd - 2]];
                if (isWordLike(last) && !isKeyword(last) && !isOp(before, ".")
                    && (isWord(before, "AS") || endsExpression(before))) {
                    last.keep = true;
                    if (isWord(before, "AS"))
                        nodes[sig[itemEnd - 2]].keep = true;
                }
            }
            // Records "C.Name" as name -> C, and the first mention of a column wins. qualify uses
            // this to choose between tables that share the column.
            for (size_t q = itemStart; q + 2 < itemEnd; ++q) {
                const Node &a = nodes[sig[q]];
                if (!isWordLike(a) || !isOp(nodes[sig[q + 1]], "."))
                    continue;
                const Node &b = nodes[sig[q + 2]];
                if (isOp(b, "*"))
                    scope.starAliases << a.text.toLower();
                else if (isWordLike(b) && !scope.selectQualified.contains(b.text.toLower()))
                    scope.selectQualified.insert(b.text.toLower(), a.text);
            }
            itemStart = e + 1;
        }

        // FROM clause: table [AS] alias, joined by commas or JOIN ... ON.
        size_t p = from + 1;
        // True where a table may stand: at the start, after a comma and after JOIN. It turns false
        // once one is read, so the names in an ON condition are not taken for tables.
        bool expectSource = true;
        while (p < sig.size() && !endsClause(nodes[sig[p]])) {
            Node &t = nodes[sig[p]];
            if (isOp(t, ",")) {
                expectSource = true;
                ++p;
                continue;
            }
            if (isJoinWord(t)) {
                // LEFT, INNER and the like only lead up to JOIN; the table comes after JOIN
                // itself.
                if (isWord(t, "JOIN"))
                    expectSource = true;
                ++p;
                continue;
            }
            if (!expectSource) {
                ++p; // ON / USING conditions: ordinary expressions
                continue;
            }
            expectSource = false;
            Source src;
            if (t.type == T::Group) {
                ++p;
            } else if (isWordLike(t)) {
                // A marked name skips rewriteWord. Otherwise a table that shares its name with a
                // column could be given a table prefix.
                t.keep = true;
                src.table = t.text;
                src.alias = t.text;
                ++p;
            } else {
                ++p;
                continue;
            }
            if (p < sig.size() && isWord(nodes[sig[p]], "AS")) {
                nodes[sig[p]].keep = true;
                ++p;
            }
            // The keyword test stops ON, WHERE or LEFT from becoming an alias. In "Client C" the
            // alias C replaces the table name as the way to refer to the source; a bracketed
            // source has an alias but no table name.
            if (p < sig.size() && isWordLike(nodes[sig[p]]) && !isKeyword(nodes[sig[p]])) {
                nodes[sig[p]].keep = true;
                src.alias = nodes[sig[p]].text;
                ++p;
            }
            scope.sources.push_back(src);
        }
        return scope;
    }

    // ---------------------------------------------------------------- rendering

    class Translator
    {
    public:
        // Only the reference is kept, so the lookup has to outlive the Translator.
        explicit Translator(const SqlColumnLookup &lookup)
            : lookup_(lookup)
        { }

        QString renderStatement(Nodes &nodes)
        {
            // The scope must exist before rendering, as buildScope sets the keep marks and dropped
            // words that the passes respect.
            Scope scope = buildScope(nodes, nullptr);
            return render(nodes, 0, int(nodes.size()), scope, 0, true);
        }

    private:
        struct ColumnRef
        {
            int first = -1; // sig positions
            int last = -1;
        };

        // The table behind an alias of this or an enclosing level.
        static const Source *sourceOf(const Scope &scope, const QString &alias)
        {
            // The nearest level comes first, so a subquery's alias hides an equal one outside. The
            // pointer leads into that scope's source list and is valid only while the scope lives.
            for (const Scope *s = &scope; s; s = s->parent)
                for (const Source &src : s->sources)
                    if (src.alias.compare(alias, Qt::CaseInsensitive) == 0)
                        return &src;
            return nullptr;
        }

        std::optional<FieldKind> kindIn(const QString &table, const QString &column) const
        {
            // Without a lookup, or for a bracketed source with no table name, the kind is unknown.
            // Callers then leave the column as written: not qualified, not scaled and not counted
            // as text.
            if (!lookup_ || table.isEmpty())
                return std::nullopt;
            return lookup_(table, column);
        }

        // Sources of the innermost level that has the column.
        std::vector<const Source *> candidates(const Scope &scope, const QString &column) const
        {
            // The search stops at the first level with a match, as SQL name lookup does. A column
            // found in the subquery's own tables is therefore not ambiguous with an outer table
            // that has it too.
            for (const Scope *s = &scope; s; s = s->parent) {
                std::vector<const Source *> found;
                for (const Source &src : s->sources)
                    if (kindIn(src.table, column))
                        found.push_back(&src);
                if (!found.empty())
                    return found;
            }
            return {};
        }

        std::optional<FieldKind> kindOf(const Nodes &nodes, const std::vector<int> &sig,
            const ColumnRef &ref, const Scope &scope) const
        {
            // "C.Owing" asks only the source that C names. A bare "Owing" asks the tables of the
            // nearest level that has it and takes the first.
            const Node &last = nodes[sig[ref.last]];
            if (ref.first != ref.last) {
                const Source *src = sourceOf(scope, nodes[sig[ref.first]].text);
                return src ? kindIn(src->table, last.text) : std::nullopt;
            }
            const auto found = candidates(scope, last.text);
            return found.empty() ? std::nullopt : kindIn(found.front()->table, last.text);
        }

        // A column reference ending at sig position `end` (inclusive).
        static ColumnRef refEndingAt(const Nodes &nodes, const std::vector<int> &sig, int end)
        {
            // Works backwards from the last token: for "C.Name =" it returns the span C to Name. A
            // function call ends in a group and so gives no reference, and a name after a dot
            // without a table before it gives none either.
            if (end < 0 || !isWordLike(nodes[sig[end]]) || isKeyword(nodes[sig[end]]))
                return {};
            if (end >= 2 && isOp(nodes[sig[end - 1]], ".") && isWordLike(nodes[sig[end - 2]]))
                return { end - 2, end };
            if (end >= 1 && isOp(nodes[sig[end - 1]], "."))
                return {};
            return { end, end };
        }

        // A column reference starting at sig position `start`.
        static ColumnRef refStartingAt(const Nodes &nodes, const std::vector<int> &sig, int start)
        {
            const int m = int(sig.size());
            if (start >= m || !isWordLike(nodes[sig[start]]) || isKeyword(nodes[sig[start]]))
                return {};
            if (start + 2 < m && isOp(nodes[sig[start + 1]], ".")
                && isWordLike(nodes[sig[start + 2]]))
                return { start, start + 2 };
            // A name followed by a bracket is a function, not a column, and a dot with no name
            // after it is incomplete.
            if (start + 1 < m
                && (isOp(nodes[sig[start + 1]], ".") || nodes[sig[start + 1]].type == T::Group))
                return {};
            return { start, start };
        }

        static bool isBoolWord(const Node &n) { return isWord(n, "TRUE") || isWord(n, "FALSE"); }

        QString render(
            Nodes &nodes, int from, int to, const Scope &scope, int depth, bool scopeRoot)
        {
            // The test for an empty range comes first because nodes[from] may not exist.
            if (depth > kMaxDepth)
                throw SqlError(QStringLiteral("括号嵌套过深"), from < to ? nodes[from].pos : 0);
            const std::vector<int> sig = significant(nodes, from, to);
            const int m = int(sig.size());

            // Words go first, while brackets are still unwritten. TRUE has body "1" after this
            // pass, but its text is still TRUE, which is how rewriteComparison recognises it.
            for (int k = 0; k < m; ++k)
                rewriteWord(nodes, sig, k, scope, depth);
            for (int k = 0; k < m; ++k)
                if (isComparison(nodes[sig[k]]))
                    rewriteComparison(nodes, sig, k, scope);
            // Has to run before the output loop, because it changes numbers inside an IN bracket
            // that the loop then renders.
            for (int k = 0; k < m; ++k)
                if (isWord(nodes[sig[k]], "BETWEEN") || isWord(nodes[sig[k]], "IN"))
                    rewriteRangeOrList(nodes, sig, k, scope);
            rewriteConcatenation(nodes, sig, scope);

            // Only the SELECT that had the TOP may add the LIMIT; a plain bracket or function
            // argument shares its scope and passes scopeRoot as false. The text hangs on the last
            // real token, so a trailing "--" comment cannot swallow it, and it follows any closing
            // text already on that token. A final ';' is stepped over.
            if (scopeRoot && !scope.limit.isEmpty()) {
                int last = m - 1;
                while (last >= 0 && isOp(nodes[sig[last]], ";"))
                    --last;
                if (last >= 0)
                    nodes[sig[last]].suffix += QStringLiteral(" LIMIT ") + scope.limit;
            }

            QString out;
            for (int i = from; i < to; ++i) {
                Node &n = nodes[i];
                out += n.prefix;
                if (n.consumed) {
                    // written by the function name before it
                } else if (n.body) {
                    out += *n.body;
                } else if (n.type == T::Group) {
                    // A subquery gets its own scope linked to this one, so it can still find the
                    // outer tables. Other brackets are rendered in the current scope. The inner
                    // scope is a local that lives until the nested render returns.
                    if (startsSelect(n.children)) {
                        Scope inner = buildScope(n.children, &scope);
                        out += u'('
                            + render(n.children, 0, int(n.children.size()), inner, depth + 1, true)
                            + u')';
                    } else {
                        out += u'('
                            + render(n.children, 0, int(n.children.size()), scope, depth + 1, false)
                            + u')';
                    }
                } else if (n.type == T::QIdent) {
                    out += quotedName(n.text);
                } else {
                    out += n.text;
                }
                out += n.suffix;
            }
            return out;
        }

        // Words: TRUE/FALSE, qualification of shared column names, function
        // forms, DATE literals and IGNORE CASE.
        void rewriteWord(
            Nodes &nodes, const std::vector<int> &sig, int k, const Scope &scope, int depth)
        {
            Node &n = nodes[sig[k]];
            // Quoted names, table names and aliases, and words already replaced stop here. The
            // body test also covers the CASE of "IGNORE CASE", which is set while its neighbour is
            // handled.
            if (n.type != T::Word || n.keep || n.body)
                return;
            const int m = int(sig.size());
            const Node *prev = k > 0 ? &nodes[sig[k - 1]] : nullptr;
            Node *next = k + 1 < m ? &nodes[sig[k + 1]] : nullptr;
            const bool afterDot = prev && isOp(*prev, ".");
            const bool beforeDot = next && isOp(*next, ".");
            const bool call = next && next->type == T::Group;
            const QString upper = n.text.toUpper();

            // Any word before a bracket lands here, including IN, AND and EXISTS. rewriteCall
            // leaves names it does not know unchanged, and the output loop then writes the
            // bracket.
            if (call && !afterDot) {
                rewriteCall(n, *next, upper, scope, depth);
                return;
            }
            if (afterDot || beforeDot)
                return;
            if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
                n.body = upper == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
                return;
            }
            if ((upper == QLatin1String("DATE") || upper == QLatin1String("TIMESTAMP")) && next
                && next->type == T::String) {
                drop(nodes, sig[k]); // the quoted 'YYYY-MM-DD' is how dates are stored
                return;
            }
            // "Name = 'x' IGNORE CASE" becomes "Name = 'x' COLLATE NOCASE". Both words get a body,
            // so CASE is not written a second time.
            if (upper == QLatin1String("IGNORE") && next && isWord(*next, "CASE")) {
                n.body = QStringLiteral("COLLATE");
                next->body = QStringLiteral("NOCASE");
                return;
            }
            // NOCASE alone needs COLLATE put before it; after a written COLLATE it is already
            // complete.
            if (upper == QLatin1String("NOCASE") && !(prev && isWord(*prev, "COLLATE"))) {
                n.body = QStringLiteral("COLLATE NOCASE");
                return;
            }
            if (isKeyword(n))
                return;
            qualify(n, scope);
        }

        // An unqualified column that more than one joined table has is given the
        // table the query itself shows it from: the select list's "X.Column",
        // else a table listed as "X.*", else the first table of the FROM clause.
        void qualify(Node &n, const Scope &scope) const
        {
            // Fewer than two means that the name is clear, or that no known table has it, as with
            // an alias from the select list. Both stay as written. A table joined to itself counts
            // as two sources.
            const auto found = candidates(scope, n.text);
            if (found.size() < 2)
                return;
            const Source *chosen = nullptr;
            const QString shownBy = scope.selectQualified.value(n.text.toLower());
            // The first match is kept. With "SELECT C.Code, T.Name FROM Client C, Town T ORDER BY
            // Code" and Code in both tables, the sort column becomes C.Code.
            for (const Source *src : found)
                if (!chosen && !shownBy.isEmpty()
                    && src->alias.compare(shownBy, Qt::CaseInsensitive) == 0)
                    chosen = src;
            // The order of the stars decides, not that of the tables. "SELECT T.*, C.Name FROM
            // Client C, Town T ORDER BY Code" picks T although C comes first in FROM.
            for (const QString &star : scope.starAliases)
                for (const Source *src : found)
                    if (!chosen && src->alias.toLower() == star)
                        chosen = src;
            if (!chosen)
                chosen = found.front();
            n.body = chosen->alias + u'.' + n.text;
        }

        // Spans of the group's children split at top-level keywords.
        struct Part
        {
            int from;
            int to;
            QString keyword; // upper case keyword that ends the part, if any
        };

        // Returns one part more than the keywords found, so there is at least one even for an
        // empty bracket. "Name FROM 2 FOR 3" gives Name, 2 and 3. Keywords in nested brackets do
        // not split, since they lie in a child group.
        static std::vector<Part> splitAt(const Nodes &children, const QStringList &words)
        {
            std::vector<Part> parts;
            int start = 0;
            for (int i = 0; i < int(children.size()); ++i) {
                const Node &c = children[i];
                if (c.type == T::Word && words.contains(c.text.toUpper())) {
                    parts.push_back({ start, i, c.text.toUpper() });
                    start = i + 1;
                }
            }
            parts.push_back({ start, int(children.size()), QString() });
            return parts;
        }

        QString part(Node &group, const Part &p, const Scope &scope, int depth)
        {
            // The range leaves out the keyword that ended the part, so it disappears from the
            // output. Trimming removes the blanks that stood around it.
            return render(group.children, p.from, p.to, scope, depth + 1, false).trimmed();
        }

        void rewriteCall(
            Node &name, Node &group, const QString &upper, const Scope &scope, int depth)
        {
            // Both settings belong together. A body that already contains the arguments without
            // consumed would make render write the bracket again.
            const auto write = [&](const QString &text) {
                name.body = text;
                group.consumed = true;
            };
            if (upper == QLatin1String("UCASE")) {
                name.body = QStringLiteral("UPPER");
            } else if (upper == QLatin1String("LCASE")) {
                name.body = QStringLiteral("LOWER");
            } else if (upper == QLatin1String("SUBSTRING")) {
                // "SUBSTRING(Name FROM 2 FOR 3)" becomes "substr(Name, 2, 3)". The form with
                // commas has one part and needs only the new name; its arguments are rendered
                // later with the group.
                const auto parts = splitAt(group.children, { "FROM", "FOR" });
                if (parts.size() == 1) {
                    name.body = QStringLiteral("substr");
                    return;
                }
                QStringList args;
                for (const Part &p : parts)
                    args << part(group, p, scope, depth);
                write(QStringLiteral("substr(") + args.join(QStringLiteral(", ")) + u')');
            } else if (upper == QLatin1String("TRIM")) {
                const auto parts = splitAt(group.children, { "FROM" });
                if (parts.size() == 1)
                    return;
                // TRIM([LEADING|TRAILING|BOTH] [chars] FROM value)
                Nodes &c = group.children;
                // The first part may hold a side word, the characters to strip, both or neither.
                // charsFrom moves past the side word so that it is not rendered as an argument.
                const auto head = significant(c, parts[0].from, parts[0].to);
                QString fn = QStringLiteral("trim");
                int charsFrom = parts[0].from;
                if (!head.empty()) {
                    const Node &w = c[head.front()];
                    if (isWord(w, "LEADING") || isWord(w, "TRAILING") || isWord(w, "BOTH")) {
                        fn = isWord(w, "LEADING")
                            ? QStringLiteral("ltrim")
                            : (isWord(w, "TRAILING") ? QStringLiteral("rtrim")
                                                     : QStringLiteral("trim"));
                        charsFrom = head.front() + 1;
                    }
                }
                // SQLite wants the value first: "TRIM(LEADING '0' FROM Code)" becomes "ltrim(Code,
                // '0')". With no characters given the second argument is left out, and SQLite then
                // strips spaces.
                const QString value = part(group, parts[1], scope, depth);
                const QString chars
                    = render(c, charsFrom, parts[0].to, scope, depth + 1, false).trimmed();
                write(fn + u'(' + value
                    + (chars.isEmpty() ? QString() : QStringLiteral(", ") + chars) + u')');
            } else if (upper == QLatin1String("EXTRACT")) {
                const auto parts = splitAt(group.children, { "FROM" });
                // Reading parts[0] before the size check is fine because splitAt returns at least
                // one part. Exactly one token must name the field.
                const auto head = significant(group.children, parts[0].from, parts[0].to);
                if (parts.size() != 2 || head.size() != 1)
                    throw SqlError(
                        QStringLiteral("EXTRACT 的写法应为 EXTRACT(YEAR FROM 日期)"), group.pos);
                const QString field = group.children[head.front()].text.toUpper();
                QString format;
                if (field == QLatin1String("YEAR"))
                    format = QStringLiteral("%Y");
                else if (field == QLatin1String("MONTH"))
                    format = QStringLiteral("%m");
                else if (field == QLatin1String("DAY"))
                    format = QStringLiteral("%d");
                else
                    throw SqlError(QStringLiteral("EXTRACT 不支持 '%1'").arg(field), group.pos);
                // strftime gives text such as '03', and the cast makes it the number 3, so that
                // comparisons with numbers work. Both values go into one arg call, which fills
                // them in a single pass: a "%1" inside the rendered expression is not taken for a
                // placeholder.
                write(QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)")
                          .arg(format, part(group, parts[1], scope, depth)));
            } else if (upper == QLatin1String("CAST")) {
                const auto parts = splitAt(group.children, { "AS" });
                if (parts.size() != 2)
                    return;
                const auto typeSig = significant(group.children, parts[1].from, parts[1].to);
                if (typeSig.empty())
                    return;
                // Only the first token of the type counts, so the length of VARCHAR(20) is
                // dropped. A type in none of the lists is passed on in upper case.
                const QString type = group.children[typeSig.front()].text.toUpper();
                QString mapped = type;
                if (QStringList { "VARCHAR", "CHAR", "MEMO", "TEXT", "DATE", "TIME", "TIMESTAMP" }
                        .contains(type))
                    mapped = QStringLiteral("TEXT");
                else if (QStringList { "INTEGER", "INT", "SMALLINT", "WORD", "LARGEINT", "AUTOINC",
                             "BOOLEAN", "BOOL" }
                             .contains(type))
                    mapped = QStringLiteral("INTEGER");
                else if (QStringList { "FLOAT", "NUMERIC", "DECIMAL", "BCD", "MONEY", "REAL" }
                             .contains(type))
                    mapped = QStringLiteral("REAL");
                write(QStringLiteral("CAST(%1 AS %2)")
                          .arg(part(group, parts[0], scope, depth), mapped));
            } else if (upper == QLatin1String("POSITION") || upper == QLatin1String("POS")) {
                const auto parts = splitAt(group.children, { "IN" });
                if (parts.size() != 2)
                    return;
                // The arguments swap places: "POSITION('a' IN Name)" becomes "instr(Name, 'a')",
                // because instr takes the searched text first.
                write(QStringLiteral("instr(%1, %2)")
                          .arg(part(group, parts[1], scope, depth),
                              part(group, parts[0], scope, depth)));
            }
        }

        // Booleans compared with TRUE/FALSE read null as false, as the forms do;
        // Currency columns compared with a number get the number in
        // ten-thousandths.
        void rewriteComparison(Nodes &nodes, const std::vector<int> &sig, int j, const Scope &scope)
        {
            const int m = int(sig.size());
            // True for =, ==, <> and !=. Only these get the null handling for booleans.
            const bool equality = !(isOp(nodes[sig[j]], "<") || isOp(nodes[sig[j]], ">")
                || isOp(nodes[sig[j]], "<=") || isOp(nodes[sig[j]], ">="));
            const ColumnRef left = refEndingAt(nodes, sig, j - 1);
            const ColumnRef right = refStartingAt(nodes, sig, j + 1);
            // In "2 * Owing > 5" the column is one factor of a product, so the 5 is no plain
            // amount for it and the comparison is left alone.
            const auto standsAlone = [&](int first, int last) {
                return (first == 0 || !isArithmetic(nodes[sig[first - 1]]))
                    && (last + 1 >= m || !isArithmetic(nodes[sig[last + 1]]));
            };
            // A literal on the other side: TRUE/FALSE, or a number maybe signed.
            const auto literalAt = [&](int start, bool forward) -> std::pair<int, int> {
                // Returns the first and last position of the literal, with -1 for none. A sign is
                // included, so standsAlone then looks at what lies before the minus, and the
                // number itself is always the second position.
                if (start < 0 || start >= m)
                    return { -1, -1 };
                const Node &n = nodes[sig[start]];
                if (isBoolWord(n) || n.type == T::Number) {
                    if (forward || start == 0 || !isOp(nodes[sig[start - 1]], "-"))
                        return { start, start };
                    // "-0.5 < Owing": the minus belongs to the number unless it
                    // subtracts it from something before.
                    if (n.type == T::Number
                        && (start == 1 || !endsExpression(nodes[sig[start - 2]])))
                        return { start - 1, start };
                    return { -1, -1 };
                }
                if (forward && isOp(n, "-") && start + 1 < m
                    && nodes[sig[start + 1]].type == T::Number)
                    return { start, start + 1 };
                return { -1, -1 };
            };

            ColumnRef ref;
            std::pair<int, int> lit { -1, -1 };
            // The form with the column on the left is tried first, then the mirrored one, so
            // "Owing > 5" and "5 < Owing" are treated alike. Two columns or two literals leave ref
            // unset.
            if (left.first >= 0) {
                lit = literalAt(j + 1, true);
                if (lit.first >= 0)
                    ref = left;
            }
            if (ref.first < 0 && right.first >= 0) {
                lit = literalAt(j - 1, false);
                if (lit.first >= 0)
                    ref = right;
            }
            if (ref.first < 0 || !standsAlone(ref.first, ref.last)
                || !standsAlone(std::min(lit.first, lit.second), std::max(lit.first, lit.second)))
                return;

            Node &value = nodes[sig[lit.second]];
            if (isBoolWord(value)) {
                if (!equality)
                    return;
                // "C.Paid <> TRUE" becomes "IFNULL(C.Paid, 0) <> 1": the opening goes on C and the
                // closing on Paid. Plain SQL would drop rows where Paid is null; here they count
                // as false and are found.
                nodes[sig[ref.first]].prefix += QStringLiteral("IFNULL(");
                nodes[sig[ref.last]].suffix.prepend(QStringLiteral(", 0)"));
                return;
            }
            // An unknown kind is an empty optional, which is unequal to Currency, so a column that
            // cannot be looked up is not scaled.
            if (kindOf(nodes, sig, ref, scope) != FieldKind::Currency)
                return;
            scaleAmount(value);
        }

        void scaleAmount(Node &value) const
        {
            // Counts the digits after the point: "1.23456" has five and is refused instead of
            // rounded, while "2.5" goes on and is written as 25000. A minus is a separate token
            // and stays in front, so "Owing > -2.5" becomes "Owing > -25000".
            const int point = value.text.indexOf(u'.');
            if (value.text.contains(u'e', Qt::CaseInsensitive)
                || (point >= 0 && value.text.size() - point - 1 > 4))
                throw SqlError(QStringLiteral("金额 '%1' 最多四位小数").arg(value.text), value.pos);
            const auto money = Money::parse(value.text);
            if (!money)
                throw SqlError(QStringLiteral("金额 '%1' 无效").arg(value.text), value.pos);
            value.body = QString::number(money->raw());
        }

        // "Owing BETWEEN 1 AND 2", "Owing IN (1, 2.5)": numbers in ten-thousandths.
        void rewriteRangeOrList(
            Nodes &nodes, const std::vector<int> &sig, int k, const Scope &scope) const
        {
            // Steps over NOT, so that "Owing NOT IN (1, 2)" still finds its column.
            int end = k - 1;
            if (end >= 0 && isWord(nodes[sig[end]], "NOT"))
                --end;
            const ColumnRef ref = refEndingAt(nodes, sig, end);
            if (ref.first < 0 || kindOf(nodes, sig, ref, scope) != FieldKind::Currency)
                return;
            const int m = int(sig.size());
            // Gives null past the end, for anything but a number, and for a number that begins a
            // calculation such as "1 + 2".
            const auto numberAt = [&](int i) -> Node * {
                if (i < m && nodes[sig[i]].type == T::Number
                    && (i + 1 >= m || !isArithmetic(nodes[sig[i + 1]])))
                    return &nodes[sig[i]];
                return nullptr;
            };
            if (isWord(nodes[sig[k]], "BETWEEN")) {
                int i = k + 1;
                if (i < m && isOp(nodes[sig[i]], "-"))
                    ++i;
                Node *low = numberAt(i);
                if (!low || i + 1 >= m || !isWord(nodes[sig[i + 1]], "AND"))
                    return;
                int j = i + 2;
                if (j < m && isOp(nodes[sig[j]], "-"))
                    ++j;
                Node *high = numberAt(j);
                if (!high)
                    return;
                // Both bounds have been found before either is changed, so a range that does not
                // fit the pattern is left as written.
                scaleAmount(*low);
                scaleAmount(*high);
                return;
            }
            if (k + 1 >= m || nodes[sig[k + 1]].type != T::Group)
                return;
            Nodes &list = nodes[sig[k + 1]].children;
            const auto items = significant(list, 0, int(list.size()));
            // Numbers are collected first and scaled only once the whole list has proved plain. A
            // subquery, parameter or function in it returns before anything has changed.
            std::vector<Node *> numbers;
            for (size_t i = 0; i < items.size(); ++i) {
                Node &n = list[items[i]];
                if (n.type == T::Number)
                    numbers.push_back(&n);
                else if (!isOp(n, ",") && !isOp(n, "-"))
                    return; // not a plain list of numbers
            }
            for (Node *n : numbers)
                scaleAmount(*n);
        }

        // Operand spans (sig positions [first, end)) of the expression level.
        static int operandEnd(const Nodes &nodes, const std::vector<int> &sig, int k)
        {
            // Returns the position just after the operand that starts at k, or -1 if none does.
            // "C.Name" at position 4 gives 7, and a lone column, literal or bracket gives k + 1.
            const int m = int(sig.size());
            if (k >= m)
                return -1;
            const Node &n = nodes[sig[k]];
            if (n.type == T::String || n.type == T::Number || n.type == T::Param
                || n.type == T::Group)
                return k + 1;
            if (!isWordLike(n))
                return -1;
            if (k + 1 < m && nodes[sig[k + 1]].type == T::Group)
                return k + 2;
            if (k + 2 < m && isOp(nodes[sig[k + 1]], ".") && isWordLike(nodes[sig[k + 2]]))
                return k + 3;
            if (isKeyword(n) && !isWord(n, "NULL"))
                return -1;
            return k + 1;
        }

        bool operandIsText(const Nodes &nodes, const std::vector<int> &sig, int first, int end,
            const Scope &scope) const
        {
            const Node &n = nodes[sig[first]];
            if (n.type == T::String)
                return true;
            // The length of the span tells the forms apart: one token that is a group is a
            // bracketed expression, a second token that is a group makes a function call, and
            // otherwise it is a column with or without its table.
            if (n.type == T::Group && end == first + 1)
                return spanIsText(n.children, scope);
            if (end == first + 2 && nodes[sig[first + 1]].type == T::Group) {
                static const QStringList textFunctions { "UPPER", "LOWER", "UCASE", "LCASE", "TRIM",
                    "LTRIM", "RTRIM", "SUBSTRING", "SUBSTR", "REPLACE" };
                const QString name = n.text.toUpper();
                if (textFunctions.contains(name))
                    return true;
                if (name == QLatin1String("CAST")) {
                    const Nodes &c = nodes[sig[first + 1]].children;
                    const auto s = significant(c, 0, int(c.size()));
                    // The token after AS names the target type. Any length stands in a group after
                    // it, so VARCHAR(20) is matched by its first word.
                    for (size_t i = 0; i + 1 < s.size(); ++i)
                        if (isWord(c[s[i]], "AS"))
                            return QStringList { "VARCHAR", "CHAR", "MEMO", "TEXT" }.contains(
                                c[s[i + 1]].text.toUpper());
                }
                if (name == QLatin1String("IFNULL") || name == QLatin1String("COALESCE")) {
                    const Nodes &c = nodes[sig[first + 1]].children;
                    return spanIsText(c, scope);
                }
                return false;
            }
            if (isWordLike(n) && !isKeyword(n)) {
                const ColumnRef ref { first, end - 1 };
                const auto kind = kindOf(nodes, sig, ref, scope);
                return kind == FieldKind::Text || kind == FieldKind::Memo;
            }
            return false;
        }

        // Whether a bracketed expression (or a function's arguments) is text:
        // one of its `+` chains or its only operand is.
        bool spanIsText(const Nodes &nodes, const Scope &scope) const
        {
            const auto sig = significant(nodes, 0, int(nodes.size()));
            const int m = int(sig.size());
            // Tokens that start no operand, such as operators and commas, are stepped over one at
            // a time. The first text operand settles the answer.
            for (int k = 0; k < m;) {
                const int e = operandEnd(nodes, sig, k);
                if (e < 0) {
                    ++k;
                    continue;
                }
                if (operandIsText(nodes, sig, k, e, scope))
                    return true;
                k = e;
            }
            return false;
        }

        // "a + b" where an operand is text joins texts: SQLite writes that "||".
        // A null operand counts as empty text, as the store keeps empty text null.
        void rewriteConcatenation(Nodes &nodes, const std::vector<int> &sig, const Scope &scope)
        {
            const int m = int(sig.size());
            for (int k = 0; k < m;) {
                int e = operandEnd(nodes, sig, k);
                if (e < 0) {
                    ++k;
                    continue;
                }
                // Gathers operands joined by "+" as half-open position spans. "Surname + ', ' +
                // Name" gives three spans, each with its plus at the position just before the
                // span.
                std::vector<std::pair<int, int>> chain { { k, e } };
                while (e < m && isOp(nodes[sig[e]], "+")) {
                    const int e2 = operandEnd(nodes, sig, e + 1);
                    if (e2 < 0)
                        break;
                    chain.push_back({ e + 1, e2 });
                    e = e2;
                }
                // In "2 * a + b" the column a belongs to the product, so the chain starting at a
                // is not an operand list of its own and is left alone.
                const bool preceded = k > 0 && isArithmetic(nodes[sig[k - 1]]);
                if (chain.size() > 1 && !preceded) {
                    bool text = false;
                    for (const auto &[a, b] : chain)
                        text = text || operandIsText(nodes, sig, a, b, scope);
                    // One text operand turns the whole chain into a join, so "Name + ' x'" becomes
                    // "IFNULL(Name, '') || IFNULL(' x', '')". In SQLite "+" would add the texts as
                    // numbers, and "||" gives null if either side is null. Chains of plain numbers
                    // keep their plus.
                    if (text) {
                        for (size_t i = 0; i < chain.size(); ++i) {
                            const auto [a, b] = chain[i];
                            nodes[sig[a]].prefix += QStringLiteral("IFNULL(");
                            nodes[sig[b - 1]].suffix.prepend(QStringLiteral(", '')"));
                            if (i > 0)
                                nodes[sig[a - 1]].body = QStringLiteral("||");
                        }
                    }
                }
                // Continues after the whole chain; restarting at its second operand would wrap the
                // same operands twice.
                k = e;
            }
        }

        const SqlColumnLookup &lookup_;
    };

} // namespace

QString translateSql(const QString &sqlText, const SqlColumnLookup &columns)
{
    // sig holds node indexes of the outermost level only, and stays valid because nodes is not
    // resized afterwards.
    Nodes nodes = nest(lex(sqlText));
    const auto sig = significant(nodes, 0, int(nodes.size()));
    if (sig.empty())
        throw SqlError(QStringLiteral("SQL 语句为空"), 0);
    // One statement only: a ';' may end it, nothing may follow.
    for (size_t k = 0; k < sig.size(); ++k) {
        Node &n = nodes[sig[k]];
        if (!isOp(n, ";"))
            continue;
        // "SELECT 1; SELECT 2" fails at the second SELECT. An accepted ';' gets an empty body
        // below, so that it is not written.
        if (k + 1 != sig.size())
            throw SqlError(QStringLiteral("只能执行一条语句"), nodes[sig[k + 1]].pos);
        n.body = QString();
    }
    for (const Node &n : nodes)
        if (n.type == T::Group) {
            // The loop above saw the outermost level only. An explicit stack walks the nested
            // brackets and throws at any ';' inside them.
            std::vector<const Node *> todo { &n };
            while (!todo.empty()) {
                const Node *g = todo.back();
                todo.pop_back();
                for (const Node &c : g->children) {
                    if (isOp(c, ";"))
                        throw SqlError(QStringLiteral("只能执行一条语句"), c.pos);
                    if (c.type == T::Group)
                        todo.push_back(&c);
                }
            }
        }
    // buildScope relies on this check. It also turns away a statement that is wrapped in brackets
    // as a whole.
    if (!isWord(nodes[sig.front()], "SELECT"))
        throw SqlError(QStringLiteral("只能执行 SELECT 查询"), nodes[sig.front()].pos);
    // A SELECT without columns: SQLite refuses it, the server would give rows
    // of nothing.
    size_t k = 1;
    // Skips the same opening words as buildScope, so the two must be kept in step.
    while (k < sig.size() && (isWord(nodes[sig[k]], "DISTINCT") || isWord(nodes[sig[k]], "ALL")))
        ++k;
    if (k + 1 < sig.size() && isWord(nodes[sig[k]], "TOP") && nodes[sig[k + 1]].type == T::Number)
        k += 2;
    // With nothing after SELECT the error points to the end of the text, since there is no token
    // to point at. The size test must come first, because the other tests read sig[k].
    if (k >= sig.size() || isWord(nodes[sig[k]], "FROM") || endsClause(nodes[sig[k]])
        || isOp(nodes[sig[k]], ";"))
        throw SqlError(QStringLiteral("SELECT 后缺少要查询的列"),
            k < sig.size() ? nodes[sig[k]].pos : int(sqlText.size()));
    return Translator(columns).renderStatement(nodes);
}

} // namespace store
