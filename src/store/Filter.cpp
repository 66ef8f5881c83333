/*
 * Translates a filter typed as text into an SQL condition with ? placeholders and the list of
 * values to bind to them. The text is checked for length and broken surrogates, cut into tokens,
 * parsed by recursive descent into a tree of nodes, and the tree is then walked once to write the
 * SQL. Field names go through a resolver callback, and the quoted column it returns is what
 * reaches the SQL; literals for fields travel as bound values, so placeholders and values must be
 * produced in the same order. Comparisons read a null column as the field's empty value, '' or 0.
 * Bad input is thrown as FilterError with its position in the text.
 */
#include "store/Filter.h"

#include "base/Money.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <vector>

namespace store {

// The position counts QChars from the start of the filter text, so a character outside the basic
// plane counts as two.
FilterError::FilterError(const QString &detail, int position)
    : TextError(QStringLiteral("筛选条件"), detail, position)
{ }

namespace {

    // Limits well inside what the database accepts (it refuses about 50
    // nested NOTs, an expression tree deeper than 1,000 and more than 32,766
    // bound values) and far beyond any filter the program builds. A text
    // beyond them is refused here with a message, in linear time, rather than
    // being passed on to fail there.
    constexpr int kMaxDepth = 20; // brackets and NOTs inside one another
    constexpr int kMaxConditions = 400; // terms joined by AND and OR, after ORs of one field
                                        // became IN lists
    constexpr int kMaxValues = 10000; // values, IN lists included
    constexpr int kMaxLength = 100000; // characters of the text

    // ASCII digits only, unlike QChar::isDigit, which also takes the digits of other scripts; the
    // number conversions further down are fed from what passes here.
    bool isDigit(QChar c)
    {
        return c >= u'0' && c <= u'9';
    }

    // Digits, an optional fraction and an optional exponent, from `i`; returns
    // the end. Never zero-length where a digit or a point with a digit stands.
    int scanNumber(const QString &s, int i)
    {
        const int n = s.size();
        while (i < n && isDigit(s.at(i)))
            ++i;
        if (i < n && s.at(i) == u'.') {
            ++i;
            while (i < n && isDigit(s.at(i)))
                ++i;
        }
        // An exponent is taken only when a digit follows it. In "12e3" the whole text is the
        // number, while for "12e" the scan ends at 2 and tokenize then refuses the letter left
        // behind.
        if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
            int j = i + 1;
            if (j < n && (s.at(j) == u'+' || s.at(j) == u'-'))
                ++j;
            if (j < n && isDigit(s.at(j))) {
                while (j < n && isDigit(s.at(j)))
                    ++j;
                i = j;
            }
        }
        return i;
    }

    // Dates belong here because they are stored as 'YYYY-MM-DD' text, whose text order is also the
    // order in time.
    bool isTextKind(FieldKind k)
    {
        return k == FieldKind::Text || k == FieldKind::Memo || k == FieldKind::Date;
    }

    // ---------------------------------------------------------------- tokens

    enum class Tok { End, Ident, String, Number, Op, LParen, RParen, Comma, Minus, Plus };

    // pos is the token's first character in the source, which error messages point at; text holds
    // the value with quotes or brackets already removed.
    struct Token
    {
        Tok type = Tok::End;
        QString text; // identifier or string value, number digits, operator, punctuation
        int pos = 0;
        bool bracketed = false; // [Field Name]
    };

    // The tokens of one character that stand for themselves.
    struct Mark
    {
        char16_t c;
        Tok type;
    };
    constexpr Mark kMarks[] = { { u'(', Tok::LParen }, { u')', Tok::RParen }, { u',', Tok::Comma },
        { u'-', Tok::Minus }, { u'+', Tok::Plus } };

    // Returns a pointer into the constant table, or null when the character is not one of the
    // marks.
    const Mark *markOf(QChar c)
    {
        for (const Mark &mark : kMarks) {
            if (c == mark.c)
                return &mark;
        }
        return nullptr;
    }

    // Cuts the whole text before any parsing. The list ends with one End token placed at the
    // text's length, so the parser has something to look at and a position to report when the text
    // stops too early.
    std::vector<Token> tokenize(const QString &s)
    {
        std::vector<Token> out;
        int i = 0;
        const int n = s.size();
        while (i < n) {
            const QChar c = s.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            // Either quote opens a string and only the same one closes it, so "it's" needs no
            // doubling while 'it''s' does; both give it's. An empty pair gives an empty string.
            if (c == u'\'' || c == u'"') {
                // A doubled quote is one quote of the value.
                QString value;
                int j = i + 1;
                bool closed = false;
                while (j < n) {
                    if (s.at(j) == c) {
                        if (j + 1 < n && s.at(j + 1) == c) {
                            value += c;
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    value += s.at(j++);
                }
                if (!closed)
                    throw FilterError(QStringLiteral("字符串缺少结束引号"), i);
                t.type = Tok::String;
                t.text = value;
                i = j;
            } else if (c == u'[') {
                // The name runs to the first closing bracket, so it cannot contain one itself.
                // Blanks at its edges are dropped: [ Type Name ] gives Type Name.
                const int close = s.indexOf(u']', i + 1);
                if (close < 0)
                    throw FilterError(QStringLiteral("字段名缺少 ']'"), i);
                t.type = Tok::Ident;
                t.text = s.mid(i + 1, close - i - 1).trimmed();
                t.bracketed = true;
                if (t.text.isEmpty())
                    throw FilterError(QStringLiteral("字段名为空"), i);
                i = close + 1;
            } else if (c.isLetter() || c == u'_') {
                // Letters of any script count, so a Chinese field name needs no brackets; a name
                // with a blank or a hyphen does.
                int j = i + 1;
                while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                    ++j;
                t.type = Tok::Ident;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s.at(i + 1)))) {
                const int end = scanNumber(s, i);
                t.type = Tok::Number;
                t.text = s.mid(i, end - i);
                i = end;
                // Without this check "12abc" would fall apart into a number and a name, and
                // "1.2.3" into 1.2 and .3, and the error would then point at the wrong thing.
                if (i < n && (s.at(i).isLetter() || s.at(i) == u'_' || s.at(i) == u'.'))
                    throw FilterError(QStringLiteral("数字 '%1' 后有多余字符").arg(t.text), t.pos);
            } else if (c == u'=') {
                t.type = Tok::Op;
                t.text = QStringLiteral("=");
                ++i;
            } else if (c == u'<' || c == u'>' || c == u'!') {
                QString op(c);
                // Takes a second character only for <=, >=, != and <>. A "!" followed by anything
                // but "=" stays alone and is refused just below.
                if (i + 1 < n && (s.at(i + 1) == u'=' || (c == u'<' && s.at(i + 1) == u'>')))
                    op += s.at(i + 1);
                if (op == QStringLiteral("!"))
                    throw FilterError(QStringLiteral("无法识别的字符 '!'"), i);
                t.type = Tok::Op;
                // Both spellings of "not equal" become <>, so the later stages have six operators
                // to deal with and compare them as plain strings.
                t.text = op == QStringLiteral("!=") ? QStringLiteral("<>") : op;
                i += op.size();
            } else if (const Mark *mark = markOf(c)) {
                t.type = mark->type;
                t.text = c;
                ++i;
            } else {
                throw FilterError(QStringLiteral("无法识别的字符 '%1'").arg(c), i);
            }
            out.push_back(t);
        }
        Token end;
        end.pos = n;
        out.push_back(end);
        return out;
    }

    // A bracketed name is not a keyword, so [Like] or [In] can still name a field. Case does not
    // matter: "and" and "AND" are the same.
    bool isKeyword(const Token &t, const char *word)
    {
        return t.type == Tok::Ident && !t.bracketed
            && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Tells a field name from a word of the language wherever either may stand, such as on the
    // right of an operator, where NULL and TRUE are values and other words are fields.
    bool isReserved(const Token &t)
    {
        for (const char *w : { "AND", "OR", "NOT", "NULL", "TRUE", "FALSE", "LIKE", "IS", "IN" })
            if (isKeyword(t, w))
                return true;
        return false;
    }

    // ---------------------------------------------------------------- syntax tree

    struct Literal
    {
        enum Type { Null, Bool, Number, String } type = Null;
        QString text; // number digits with sign, or the string value
        bool boolean = false;
        int pos = 0;
    };

    // One node of the parsed filter; kind decides which members count. And, Or and Not use
    // children; the tests use field, and CompareFields also field2. Compare and Like hold one
    // entry in values, In holds the list. negated serves IsNull, Like and In, and constant holds
    // the outcome of a Const.
    struct Node
    {
        enum Kind { And, Or, Not, Compare, CompareFields, IsNull, Like, In, BoolField, Const } kind;
        std::vector<std::unique_ptr<Node>> children;
        FilterField field;
        FilterField field2;
        QString op;
        std::vector<Literal> values;
        bool negated = false;
        bool constant = false;
        int pos = 0;
    };

    using NodePtr = std::unique_ptr<Node>;

    // Each level of binding has its own method, from loosest to tightest: parseOr calls parseAnd,
    // which calls parseNot, which calls parsePredicate, and a bracket starts again at parseOr.
    // pos_ only moves forward, with no backtracking. The depth argument counts open brackets and
    // NOTs together.
    class Parser
    {
    public:
        Parser(const QString &text, const FilterResolver &resolver)
            : tokens_(tokenize(text))
            , resolver_(resolver)
        { }

        // The check for End is what refuses trailing text: in "A = 1 B = 2" the tree is complete
        // after 1, and the rest would otherwise be dropped silently.
        NodePtr parseAll()
        {
            NodePtr n = parseOr(0);
            if (peek().type != Tok::End)
                throw unexpected(peek());
            return n;
        }

    private:
        const Token &peek(int ahead = 0) const
        {
            // Clamped to the End token, so looking ahead near the end of the text reads End
            // instead of running past the vector.
            const size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
            return tokens_[i];
        }
        // pos_ may move beyond the last token, but the clamp keeps returning End. The references
        // given out stay valid because the token list does not change after construction.
        const Token &take() { return tokens_[std::min(pos_++, tokens_.size() - 1)]; }

        // What stands at `t` where it does not belong; `missing` says what is lacking when the
        // text has ended there.
        static FilterError unexpected(
            const Token &t, const QString &missing = QStringLiteral("条件不完整"))
        {
            if (t.type == Tok::End)
                return FilterError(missing, t.pos);
            // A string is shown with quotes, so that the message tells 'abc' from a field called
            // abc.
            const QString shown
                = t.type == Tok::String ? QStringLiteral("'%1'").arg(t.text) : t.text;
            return FilterError(QStringLiteral("意外的 '%1'").arg(shown), t.pos);
        }

        // Depth starts at 0, so twenty levels pass and the twenty-first throws. It is checked on
        // the way down, which also bounds the parser's own recursion and later the generator's.
        void enter(int depth, int pos) const
        {
            if (depth > kMaxDepth)
                throw FilterError(
                    QStringLiteral("括号或 NOT 嵌套过深 (最多 %1 层)").arg(kMaxDepth), pos);
        }

        static NodePtr makeNode(Node::Kind kind, int pos)
        {
            auto n = std::make_unique<Node>();
            n->kind = kind;
            n->pos = pos;
            return n;
        }

        // Joins two operands while keeping their order in the text. With Or, a node holding a and
        // b joined to one holding c and d gives a single node with a, b, c, d; an operand of
        // another kind becomes one child. An Or therefore has no Or directly below it, and an And
        // no And.
        static NodePtr combine(Node::Kind kind, NodePtr left, NodePtr right)
        {
            // Flatten chains so that "(a) OR (b) OR (c)" is one n-ary node:
            // that keeps the SQL shallow and lets equal-field ORs become IN.
            if (left->kind != kind) {
                NodePtr n = makeNode(kind, left->pos);
                n->children.push_back(std::move(left));
                left = std::move(n);
            }
            if (right->kind == kind) {
                for (auto &c : right->children)
                    left->children.push_back(std::move(c));
            } else {
                left->children.push_back(std::move(right));
            }
            return left;
        }

        // Operands read by `operand`, joined by the keyword `word` into a `kind` node.
        NodePtr parseChain(
            Node::Kind kind, const char *word, NodePtr (Parser::*operand)(int), int depth)
        {
            // Needs at least one operand, which is returned as it is when the keyword does not
            // follow; a single condition gets no And or Or around it.
            NodePtr left = (this->*operand)(depth);
            while (isKeyword(peek(), word)) {
                take();
                left = combine(kind, std::move(left), (this->*operand)(depth));
            }
            return left;
        }

        NodePtr parseOr(int depth) { return parseChain(Node::Or, "OR", &Parser::parseAnd, depth); }

        NodePtr parseAnd(int depth)
        {
            return parseChain(Node::And, "AND", &Parser::parseNot, depth);
        }

        // NOT binds tighter than AND but looser than a comparison, so "NOT A = 1 AND B = 2" reads
        // as (NOT A = 1) AND B = 2. Repeated NOTs recurse and each adds a level of depth.
        NodePtr parseNot(int depth)
        {
            enter(depth, peek().pos);
            if (isKeyword(peek(), "NOT")) {
                NodePtr n = makeNode(Node::Not, take().pos);
                n->children.push_back(parseNot(depth + 1));
                return n;
            }
            return parsePredicate(depth);
        }

        // Chooses by the first token: a bracket, a field, or a value that must be followed by an
        // operator. Words such as TRUE and NULL are reserved and therefore take the value path.
        NodePtr parsePredicate(int depth)
        {
            if (peek().type == Tok::LParen) {
                const int p = take().pos;
                enter(depth + 1, p);
                NodePtr inner = parseOr(depth + 1);
                if (peek().type != Tok::RParen)
                    throw unexpected(peek(), QStringLiteral("缺少右括号"));
                take();
                // Brackets leave no node behind; the grouping lives in the shape of the tree, and
                // the generator adds brackets again where the SQL needs them.
                return inner;
            }

            const Token &first = peek();
            if (first.type == Tok::End)
                throw unexpected(first);
            if (first.type == Tok::Ident && !isReserved(first)) {
                const FilterField field = resolve(take());
                return parseFieldPredicate(field, first.pos);
            }
            // A value on the left: "0 <> Owing", "1 = 1".
            const Literal left = parseLiteral();
            const Token &opTok = peek();
            if (opTok.type != Tok::Op)
                throw unexpected(opTok, QStringLiteral("缺少比较运算符"));
            const QString op = take().text;
            if (peek().type == Tok::Ident && !isReserved(peek())) {
                const Token &ft = take();
                NodePtr n = makeNode(Node::Compare, left.pos);
                n->field = resolve(ft);
                // The field is moved to the left so that the generator sees one form: "0 < Owing"
                // is kept as Owing > 0.
                n->op = mirrored(op);
                n->values.push_back(left);
                return n;
            }
            const Literal right = parseLiteral();
            // Two literals need no database, so the outcome is worked out now and only true or
            // false is kept. "1 = 1" becomes a Const that holds true.
            NodePtr n = makeNode(Node::Const, left.pos);
            n->constant = evaluateConstant(left, op, right);
            return n;
        }

        // Reads what follows a field name that has already been taken and resolved. pos is where
        // that name stood, and kind is set by whichever branch accepts the text.
        NodePtr parseFieldPredicate(const FilterField &field, int pos)
        {
            auto n = std::make_unique<Node>();
            n->field = field;
            n->pos = pos;
            const Token &t = peek();
            if (t.type == Tok::Op) {
                n->op = take().text;
                // An unreserved word on the right is a second field, not text: a string value must
                // be quoted. NULL, TRUE and FALSE go on to parseLiteral.
                if (peek().type == Tok::Ident && !isReserved(peek())) {
                    n->kind = Node::CompareFields;
                    n->field2 = resolve(take());
                    checkComparable(n->field, n->field2, pos);
                    return n;
                }
                n->kind = Node::Compare;
                n->values.push_back(parseLiteral());
                return n;
            }
            if (isKeyword(t, "IS")) {
                take();
                n->kind = Node::IsNull;
                if (isKeyword(peek(), "NOT")) {
                    take();
                    n->negated = true;
                }
                if (!isKeyword(peek(), "NULL"))
                    throw unexpected(peek(), QStringLiteral("IS 后缺少 NULL"));
                take();
                return n;
            }
            bool negated = false;
            // NOT is consumed only when LIKE or IN comes right after it, hence the look at two
            // tokens. In any other place it is left for the callers, which refuse it as
            // unexpected.
            if (isKeyword(t, "NOT") && (isKeyword(peek(1), "LIKE") || isKeyword(peek(1), "IN"))) {
                take();
                negated = true;
            }
            if (isKeyword(peek(), "LIKE")) {
                take();
                n->kind = Node::Like;
                n->negated = negated;
                const Literal pattern = parseLiteral();
                if (pattern.type != Literal::String)
                    throw FilterError(QStringLiteral("LIKE 后须为字符串"), pattern.pos);
                // Date counts as a text kind elsewhere, so it has to be excluded by name here. pos
                // points at the field rather than at the pattern, since the field is what does not
                // fit.
                if (!isTextKind(field.kind) || field.kind == FieldKind::Date)
                    throw FilterError(
                        QStringLiteral("字段 %1 不是文本, 不能用 LIKE").arg(field.column), pos);
                n->values.push_back(pattern);
                return n;
            }
            if (isKeyword(peek(), "IN")) {
                take();
                n->kind = Node::In;
                n->negated = negated;
                if (peek().type != Tok::LParen)
                    throw unexpected(peek());
                take();
                // Each round reads one value and then needs a comma or the closing bracket. An
                // empty list and a comma before the bracket both fail in parseLiteral, so a
                // finished In node holds at least one value.
                for (;;) {
                    n->values.push_back(parseLiteral());
                    // In SQL, x NOT IN (1, NULL) is true for no row at all, so a null in the list
                    // is refused rather than passed on.
                    if (n->values.back().type == Literal::Null)
                        throw FilterError(
                            QStringLiteral("IN 列表中不能有 null"), n->values.back().pos);
                    if (peek().type == Tok::Comma) {
                        take();
                        continue;
                    }
                    if (peek().type == Tok::RParen) {
                        take();
                        break;
                    }
                    throw unexpected(peek(), QStringLiteral("缺少右括号"));
                }
                return n;
            }
            // A Boolean field standing alone is a test of the flag.
            if (field.kind != FieldKind::Boolean)
                throw FilterError(
                    QStringLiteral("字段 %1 后缺少比较运算符").arg(tokens_[pos_ - 1].text), t.pos);
            n->kind = Node::BoolField;
            return n;
        }

        // Every literal of the filter is read through here, which makes it the one place to count
        // them against kMaxValues. The check comes before the value is stored, so an overlong IN
        // list stops growing at the limit.
        Literal parseLiteral()
        {
            const Token &t = peek();
            if (++values_ > kMaxValues)
                throw FilterError(QStringLiteral("取值过多 (最多 %1 个)").arg(kMaxValues), t.pos);
            Literal v;
            v.pos = t.pos;
            if (t.type == Tok::String) {
                v.type = Literal::String;
                v.text = take().text;
            } else if (t.type == Tok::Number) {
                v.type = Literal::Number;
                v.text = take().text;
            } else if (t.type == Tok::Minus || t.type == Tok::Plus) {
                // A sign is a token of its own, so "- 5" with a blank is accepted and becomes
                // "-5", while a plus is dropped. Only one sign may stand before the number; "--5"
                // is refused.
                const bool minus = take().type == Tok::Minus;
                if (peek().type != Tok::Number)
                    throw unexpected(peek());
                v.type = Literal::Number;
                v.text = (minus ? QStringLiteral("-") : QString()) + take().text;
            } else if (isKeyword(t, "NULL")) {
                take();
                v.type = Literal::Null;
            } else if (isKeyword(t, "TRUE") || isKeyword(t, "FALSE")) {
                v.type = Literal::Bool;
                v.boolean = isKeyword(take(), "TRUE");
            } else {
                throw unexpected(t, QStringLiteral("缺少比较值"));
            }
            return v;
        }

        // Calling an empty std::function would throw std::bad_function_call, so without a resolver
        // the name is reported as unknown instead. A result without a column name is treated the
        // same way, since it could not be written into the SQL.
        FilterField resolve(const Token &t) const
        {
            std::optional<FilterField> f;
            if (resolver_)
                f = resolver_(t.text);
            if (!f || f->column.isEmpty())
                throw FilterError(QStringLiteral("未知字段 '%1'").arg(t.text), t.pos);
            return *f;
        }

        // Turns the operator around for exchanged sides, which is not the same as negating it: <
        // becomes >, not >=. Equality and inequality read the same both ways and come back
        // unchanged.
        static QString mirrored(const QString &op)
        {
            if (op == QStringLiteral("<"))
                return QStringLiteral(">");
            if (op == QStringLiteral(">"))
                return QStringLiteral("<");
            if (op == QStringLiteral("<="))
                return QStringLiteral(">=");
            if (op == QStringLiteral(">="))
                return QStringLiteral("<=");
            return op;
        }

        // Text, memo and date fields may be compared with one another, and so may numbers, flags
        // and amounts; a mix of the two groups is refused. Differences of scale inside the second
        // group are left to genCompareFields.
        static void checkComparable(const FilterField &a, const FilterField &b, int pos)
        {
            if (isTextKind(a.kind) != isTextKind(b.kind))
                throw FilterError(
                    QStringLiteral("字段 %1 与 %2 类型不同, 不能比较").arg(a.column, b.column),
                    pos);
        }

        static bool evaluateConstant(const Literal &l, const QString &op, const Literal &r);

        std::vector<Token> tokens_;
        size_t pos_ = 0;
        // Only a reference, so the resolver must outlive the parser; parse() ensures that by
        // passing its object's own member.
        const FilterResolver &resolver_;
        int values_ = 0;
    };

    // Three-way result of comparing two values of one kind.
    bool holds(int cmp, const QString &op)
    {
        if (op == QStringLiteral("="))
            return cmp == 0;
        if (op == QStringLiteral("<>"))
            return cmp != 0;
        if (op == QStringLiteral("<"))
            return cmp < 0;
        if (op == QStringLiteral(">"))
            return cmp > 0;
        if (op == QStringLiteral("<="))
            return cmp <= 0;
        return cmp >= 0; // ">="
    }

    // Needs nothing but <, so the same code serves byte arrays, integers and doubles. The result
    // is -1, 0 or 1, which holds() turns into the answer for an operator.
    template <typename T> int threeWay(T a, T b)
    {
        return a < b ? -1 : (b < a ? 1 : 0);
    }

    // Without a field nothing says how a value should be read, so both sides must be of the same
    // literal type and null is refused, even against null.
    bool Parser::evaluateConstant(const Literal &l, const QString &op, const Literal &r)
    {
        if (l.type == Literal::Null || r.type == Literal::Null)
            throw FilterError(QStringLiteral("null 只能与字段比较"), l.pos);
        if (l.type != r.type)
            throw FilterError(QStringLiteral("比较的两个值类型不同"), l.pos);
        int cmp = 0;
        if (l.type == Literal::String) {
            // UTF-8 bytes sort in code point order. QString's own order goes by UTF-16 units and
            // would place characters outside the basic plane before some inside it.
            cmp = threeWay(l.text.toUtf8(), r.text.toUtf8());
        } else if (l.type == Literal::Bool) {
            cmp = threeWay(int(l.boolean), int(r.boolean));
        } else {
            // Numbers are compared by value, not by spelling, so "1 = 1.0" is true.
            cmp = threeWay(l.text.toDouble(), r.text.toDouble());
        }
        return holds(cmp, op);
    }

    // ---------------------------------------------------------------- SQL

    // A value bound for a field, with its comparison against the field's empty
    // value (which stands for null) worked out in advance.
    struct Bound
    {
        QVariant value;
        int emptyVsValue = 0; // three-way: empty value compared with `value`
    };

    // Brings a typed date into the stored form, because the column is compared as text: 2024/3/5
    // must become 2024-03-05 or it would sort wrongly against padded dates. Blank text stands for
    // no date and gives an empty string.
    QString dateText(const Literal &v, const FilterField &f)
    {
        if (v.text.trimmed().isEmpty())
            return QString();
        static const QRegularExpression re(
            QStringLiteral("^\\s*(\\d{4})\\s*[-/.]\\s*(\\d{1,2})\\s*[-/.]\\s*(\\d{1,2})\\s*$"));
        const auto m = re.match(v.text);
        // The pattern checks only the number of digits. QDate decides whether the day exists, so
        // 2024-2-30 matches the pattern and is still refused.
        const QDate d = m.hasMatch()
            ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
            : QDate();
        if (!d.isValid())
            throw FilterError(
                QStringLiteral("字段 %1 的日期 '%2' 无效 (应为 年-月-日)").arg(f.column, v.text),
                v.pos);
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    }

    // Converts a literal to the stored form of the field it is compared with and refuses types
    // that do not fit. Null literals do not get here: genCompare turns them into null tests, and
    // an IN list refuses them while parsing.
    Bound bind(const Literal &v, const FilterField &f)
    {
        // Builds the error without throwing it, so each call site keeps a visible throw. A flag
        // has no text of its own and is spelled out for the message.
        const auto mismatch = [&] {
            QString shown = v.type == Literal::String ? QStringLiteral("'%1'").arg(v.text) : v.text;
            if (v.type == Literal::Bool)
                shown = v.boolean ? QStringLiteral("true") : QStringLiteral("false");
            return FilterError(QStringLiteral("字段 %1 是%2, 不能与 %3 比较")
                                   .arg(f.column, fieldKindName(f.kind), shown),
                v.pos);
        };
        switch (f.kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
        case FieldKind::Date: {
            if (v.type != Literal::String)
                throw mismatch();
            const QString s = f.kind == FieldKind::Date ? dateText(v, f) : v.text;
            // The empty string sorts before any other text, so the comparison is 0 for an empty
            // value and -1 for the rest.
            return { s, s.isEmpty() ? 0 : -1 };
        }
        case FieldKind::Boolean:
            // False is the empty value of a flag, so it compares equal (0), while true gives -1
            // because 0 is less than 1. Any other literal falls through, which lets a flag be
            // compared with a number, as in Flag = 1.
            if (v.type == Literal::Bool)
                return { qint64(v.boolean ? 1 : 0), v.boolean ? -1 : 0 };
            [[fallthrough]];
        case FieldKind::Integer:
        case FieldKind::Float: {
            if (v.type != Literal::Number)
                throw mismatch();
            bool ok = false;
            // A whole number stays whole, but for a Float field.
            if (f.kind != FieldKind::Float) {
                // A spelling such as "1.5" or "1e3", or a number beyond 64 bits, fails this
                // conversion and is bound as a double below.
                const qint64 i = v.text.toLongLong(&ok);
                if (ok)
                    return { i, threeWay<qint64>(0, i) };
            }
            const double d = v.text.toDouble(&ok);
            // A number outside the range of a double, such as 1e999, is refused here instead of
            // being bound as infinity.
            if (!ok || !std::isfinite(d))
                throw FilterError(QStringLiteral("数字 '%1' 无效").arg(v.text), v.pos);
            return { d, threeWay(0.0, d) };
        }
        case FieldKind::Currency: {
            if (v.type != Literal::Number)
                throw mismatch();
            // Exact ten-thousandths: a fifth decimal would have to be rounded,
            // which would change what the comparison means.
            const int point = v.text.indexOf(u'.');
            const bool exponent = v.text.contains(u'e', Qt::CaseInsensitive);
            // Counts the characters after the point: "12.3456" has 7 - 2 - 1 = 4 and passes,
            // "12.34567" has 5 and is refused. An exponent is refused as well, because the number
            // of decimals could not be read off the spelling.
            if (exponent || (point >= 0 && v.text.size() - point - 1 > 4))
                throw FilterError(QStringLiteral("金额 '%1' 最多四位小数").arg(v.text), v.pos);
            const auto money = Money::parse(v.text);
            if (!money)
                throw FilterError(QStringLiteral("金额 '%1' 无效").arg(v.text), v.pos);
            // Bound as the whole number the column holds: 12.5 becomes 125000. Comparing integers
            // avoids the rounding of doubles.
            return { qint64(money->raw()), threeWay<qint64>(0, money->raw()) };
        }
        }
        // Reached only by a kind outside the enumeration; each case above returns or throws.
        throw mismatch();
    }

    // Quotes a column name as an SQL identifier, doubling quotes inside it, so names with blanks
    // or names that are SQL keywords work. A column a"b is written as "a""b".
    QString quoted(const QString &column)
    {
        QString c = column;
        c.replace(u'"', QStringLiteral("\"\""));
        return QLatin1Char('"') + c + QLatin1Char('"');
    }

    // Must agree with the empty value assumed by bind(), or comparing two fields would treat nulls
    // differently from comparing a field with a value.
    QString emptyValueSql(FieldKind k)
    {
        return isTextKind(k) ? QStringLiteral("''") : QStringLiteral("0");
    }

    // GLOB is case-sensitive like the stored comparisons; its own wildcards in
    // the value are bracketed so that they match themselves.
    QString globLiteral(QChar c)
    {
        // In GLOB a lone ] already stands for itself, so only the three characters that open a
        // pattern need brackets.
        if (c == u'*' || c == u'?' || c == u'[')
            return QLatin1Char('[') + c + QLatin1Char(']');
        return c;
    }

    QString globEscaped(const QString &s)
    {
        QString out;
        for (const QChar c : s)
            out += globLiteral(c);
        return out;
    }

    // Rewrites LIKE's wildcards and escapes GLOB's own, character by character: "a_b%" becomes
    // "a?b*" and "5*%" becomes "5[*]*". There is no escape for % and _, which act as wildcards
    // wherever they stand.
    QString likeToGlob(const QString &pattern)
    {
        QString out;
        for (const QChar c : pattern) {
            if (c == u'%')
                out += u'*';
            else if (c == u'_')
                out += u'?';
            else
                out += globLiteral(c);
        }
        return out;
    }

    // Only a pattern made of nothing but stars, or an empty one, matches the empty string; a ?
    // needs one character and anything else needs itself.
    bool globMatchesEmpty(const QString &glob)
    {
        for (const QChar c : glob)
            if (c != u'*')
                return false;
        return true;
    }

    struct Sql
    {
        QString text;
        int precedence = 3; // 1 OR, 2 AND, 3 atom
    };

    // Writes the SQL for one tree. values and terms_ build up during the walk, so each filter
    // needs a new Generator. SQL has to be produced from left to right, since the n-th ? takes the
    // n-th entry of values.
    class Generator
    {
    public:
        QVariantList values;

        // `positive` is false under an odd number of NOTs. In positive places a
        // comparison may yield SQL null for a null column (WHERE drops the row,
        // which is what false would do); under NOT every test must be plainly
        // true or false, or NOT would drop the row too.
        Sql gen(const Node &n, bool positive)
        {
            switch (n.kind) {
            case Node::And:
            case Node::Or:
                return genJunction(n, positive);
            case Node::Not: {
                // Each NOT flips the flag for all that lies below it, so two nested NOTs lead back
                // to a positive place.
                Sql inner = gen(*n.children.front(), !positive);
                // Avoids doubled brackets: ("A" IS NULL OR "A" < ?) is used as it stands after
                // NOT, while "A" = ? still gets a pair.
                const bool enclosed = inner.precedence == 3 && inner.text.startsWith(u'(')
                    && inner.text.endsWith(u')') && isEnclosed(inner.text);
                return {
                    QStringLiteral("NOT ") + (enclosed ? inner.text : u'(' + inner.text + u')'), 3
                };
            }
            case Node::Const:
                return { n.constant ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0"), 3 };
            // A flag standing alone is written as an equality with true. Under NOT this gives
            // ("Flag" IS NOT NULL AND "Flag" = ?), so "NOT Flag" also finds the rows whose flag is
            // null.
            case Node::BoolField: {
                Literal t;
                t.type = Literal::Bool;
                t.boolean = true;
                t.pos = n.pos;
                return compare(n.field, QStringLiteral("="), bind(t, n.field), positive);
            }
            case Node::Compare:
                return genCompare(n, positive);
            case Node::CompareFields:
                return genCompareFields(n);
            case Node::IsNull:
                return nullTest(n.field, n.negated);
            case Node::Like: {
                // emptyVsValue is left alone here because glob() asks the pattern itself whether
                // it matches empty text.
                Bound b;
                b.value = likeToGlob(n.values.front().text);
                return glob(n.field, b, n.negated, positive);
            }
            case Node::In:
                return genIn(n.field, n.values, n.negated, positive);
            }
            return {};
        }

    private:
        static bool isEnclosed(const QString &s)
        {
            // "(a) OR (b)" starts and ends with brackets but is not one group.
            int depth = 0;
            for (int i = 0; i < s.size(); ++i) {
                if (s.at(i) == u'(')
                    ++depth;
                else if (s.at(i) == u')' && --depth == 0 && i != s.size() - 1)
                    return false;
            }
            return true;
        }

        // Counts over the whole filter, not per junction. A nested AND group counts as one child
        // of its OR and its own children count again; equalities merged into an IN list are not
        // counted.
        int terms_ = 0;

        // The single place where a value is recorded. Call it at the moment its ? is written, or
        // values and placeholders get out of step.
        QString placeholder(const QVariant &v)
        {
            values.push_back(v);
            return QStringLiteral("?");
        }

        // Works in two passes: the first sorts an OR's equalities into groups, the second writes
        // the parts. "T='a' OR B=1 OR T='b'" becomes "T" IN (?, ?) OR "B" = ?, with the values in
        // the order a, b, 1. Reordering like this does not change what an OR means.
        Sql genJunction(const Node &n, bool positive)
        {
            const bool isOr = n.kind == Node::Or;
            const int prec = isOr ? 1 : 2;
            QStringList parts;
            // Equality tests of one field joined by OR become one IN list, which
            // also keeps a long "TypeName='a' or TypeName='b' or ..." shallow.
            // Grouped by field in one pass, each group where its first test stood.
            std::vector<std::vector<Literal>> groups;
            // For each child the index of its group, or -1 if it is not a plain equality; under
            // AND all of them stay -1.
            std::vector<int> groupOf(n.children.size(), -1);
            if (isOr) {
                QHash<QPair<QString, int>, int> byField;
                for (size_t i = 0; i < n.children.size(); ++i) {
                    const Node &c = *n.children[i];
                    if (!isPlainEquality(c))
                        continue;
                    // The kind is part of the key because bind() converts by kind; values for one
                    // column under two kinds must not share a list.
                    const QPair<QString, int> key(c.field.column, int(c.field.kind));
                    auto it = byField.constFind(key);
                    if (it == byField.constEnd()) {
                        it = byField.insert(key, int(groups.size()));
                        groups.emplace_back();
                    }
                    groupOf[i] = *it;
                    groups[*it].push_back(c.values.front());
                }
            }
            std::vector<bool> done(groups.size(), false);
            for (size_t i = 0; i < n.children.size(); ++i) {
                const Node &c = *n.children[i];
                const int g = groupOf[i];
                // A group with a single test gains nothing from IN and is written below as an
                // ordinary comparison.
                if (g >= 0 && groups[g].size() > 1) {
                    // The group's values are bound only now, when its list is written. Binding
                    // them in the first pass would put them ahead of the values of earlier parts.
                    if (!done[g])
                        parts << wrap(genIn(c.field, groups[g], false, positive), prec);
                    done[g] = true;
                    continue;
                }
                if (++terms_ > kMaxConditions)
                    throw FilterError(
                        QStringLiteral("条件过多 (最多 %1 个)").arg(kMaxConditions), c.pos);
                parts << wrap(gen(c, positive), prec);
            }
            return { parts.join(isOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ")), prec };
        }

        // A null must become an IS NULL test and a value ending in a star a GLOB, so neither may
        // go into an IN list.
        static bool isPlainEquality(const Node &n)
        {
            if (n.kind != Node::Compare || n.op != QStringLiteral("=")
                || n.values.front().type == Literal::Null)
                return false;
            return !isPartial(n.field, n.values.front());
        }

        // A star at the end of a text value means "begins with": Name = 'ab*' finds abc. This
        // applies to = and <> only; with other operators or inside an IN list the star is an
        // ordinary character.
        static bool isPartial(const FilterField &f, const Literal &v)
        {
            return (f.kind == FieldKind::Text || f.kind == FieldKind::Memo)
                && v.type == Literal::String && v.text.endsWith(u'*');
        }

        // An atom stays bare. An OR inside an AND must have brackets, since AND binds tighter in
        // SQL and would otherwise take only the nearest operand.
        static QString wrap(const Sql &s, int parentPrecedence)
        {
            // AND inside OR gets brackets too, though SQL would not need them.
            return s.precedence != 3 && s.precedence != parentPrecedence ? u'(' + s.text + u')'
                                                                         : s.text;
        }

        Sql genCompare(const Node &n, bool positive)
        {
            const Literal &v = n.values.front();
            // SQL's own = NULL is true for no row, so equality with null is rewritten as a null
            // test; an order against null has no meaning and is refused.
            if (v.type == Literal::Null) {
                if (n.op == QStringLiteral("="))
                    return nullTest(n.field, false);
                if (n.op == QStringLiteral("<>"))
                    return nullTest(n.field, true);
                throw FilterError(QStringLiteral("null 只能用 = 或 <> 比较"), v.pos);
            }
            if ((n.op == QStringLiteral("=") || n.op == QStringLiteral("<>"))
                && isPartial(n.field, v)) {
                Bound b;
                // The last star is cut off before escaping and put back as the wildcard, so
                // earlier stars match themselves: 'a*b*' becomes a[*]b*. A lone '*' matches
                // everything, null columns included.
                b.value = globEscaped(v.text.chopped(1)) + u'*';
                return glob(n.field, b, n.op == QStringLiteral("<>"), positive);
            }
            return compare(n.field, n.op, bind(v, n.field), positive);
        }

        // `test` on the column `col` made to read a null column as the field's empty value:
        // a null passes where the empty value does (`emptyPasses`) and fails elsewhere, in
        // positive places by SQL null, under NOT plainly.
        static Sql nullAsEmpty(
            const QString &col, const QString &test, bool emptyPasses, bool positive)
        {
            // For Owing <> 5 the empty value 0 passes, so the SQL is ("Owing" IS NULL OR "Owing"
            // <> ?); without the first half, rows with a null amount would be missing.
            if (emptyPasses)
                return { QStringLiteral("(%1 IS NULL OR %2)").arg(col, test), 3 };
            if (positive)
                return { test, 3 };
            // For NOT Owing > 5 a bare test would be SQL null on a null column, and so would its
            // NOT, losing a row that should be found, as 0 is not above 5. The extra test makes it
            // plainly false, which NOT turns into true.
            return { QStringLiteral("(%1 IS NOT NULL AND %2)").arg(col, test), 3 };
        }

        // "col op ?" made to read a null column as the field's empty value.
        Sql compare(const FilterField &f, const QString &op, const Bound &b, bool positive)
        {
            const QString col = quoted(f.column);
            const QString test = col + u' ' + op + u' ' + placeholder(b.value);
            // Applies the operator to the empty value in advance: with Owing < 10 the comparison
            // is -1, so null rows pass; with Owing < -1 it is 1, so they do not.
            return nullAsEmpty(col, test, holds(b.emptyVsValue, op), positive);
        }

        Sql glob(const FilterField &f, const Bound &b, bool negated, bool positive)
        {
            const QString col = quoted(f.column);
            const QString test = col
                + (negated ? QStringLiteral(" NOT GLOB ") : QStringLiteral(" GLOB "))
                + placeholder(b.value);
            // The inequality flips the answer for NOT GLOB: a null column passes "<> 'ab*'"
            // because empty text does not begin with ab.
            const bool emptyMatches = globMatchesEmpty(b.value.toString()) != negated;
            return nullAsEmpty(col, test, emptyMatches, positive);
        }

        // Serves both IN as typed and the equalities merged by genJunction; the latter come with
        // negated false.
        Sql genIn(
            const FilterField &f, const std::vector<Literal> &list, bool negated, bool positive)
        {
            const QString col = quoted(f.column);
            QStringList marks;
            bool emptyListed = false;
            for (const Literal &v : list) {
                const Bound b = bind(v, f);
                emptyListed = emptyListed || b.emptyVsValue == 0;
                marks << placeholder(b.value);
            }
            const QString test = col
                + (negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
                + marks.join(QStringLiteral(", ")) + u')';
            // A null column counts as the empty value here too: it passes IN (0, 5) and NOT IN
            // (5), but fails IN (5) and NOT IN (0, 5).
            return nullAsEmpty(col, test, emptyListed != negated, positive);
        }

        // Yields plain true or false for a null column as well, so it needs no positive flag. For
        // numbers it looks at null alone: a stored 0 is not null, although "= 0" finds both.
        Sql nullTest(const FilterField &f, bool negated)
        {
            const QString col = quoted(f.column);
            // The store keeps empty text as null; text written by other means
            // may still be empty, and reads the same.
            if (f.kind == FieldKind::Text || f.kind == FieldKind::Memo) {
                return { negated ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(col)
                                 : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(col),
                    3 };
            }
            // Kinds other than Text and Memo are tested for SQL null only.
            return { col + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")),
                3 };
        }

        // Both sides go through IFNULL, so the comparison cannot be SQL null and reads the same
        // under NOT. No values are bound; the operator comes from the tokenizer's fixed set.
        Sql genCompareFields(const Node &n)
        {
            const auto orEmpty = [](const FilterField &f) {
                return QStringLiteral("IFNULL(%1, %2)")
                    .arg(quoted(f.column), emptyValueSql(f.kind));
            };
            QString a = orEmpty(n.field);
            QString b = orEmpty(n.field2);
            // Amounts are stored in ten-thousandths, other numbers as they are.
            const bool ca = n.field.kind == FieldKind::Currency;
            // With an amount of 3.00 stored as 30000 and a quantity of 3, the quantity is
            // multiplied to 30000 and the two are equal. Two amounts share the scale and are
            // compared as they are.
            const bool cb = n.field2.kind == FieldKind::Currency;
            if (ca && !cb)
                b += QStringLiteral(" * 10000");
            else if (cb && !ca)
                a += QStringLiteral(" * 10000");
            return { a + u' ' + n.op + u' ' + b, 3 };
        }
    };

} // namespace

// Keeps its own copy of the resolver, which each Parser then refers to.
FilterParser::FilterParser(FilterResolver resolver)
    : resolver_(std::move(resolver))
{ }

// Builds a new Parser and Generator for each call, so one object can translate many texts. A blank
// text returns an empty condition with no values, meaning no filter, and is not an error.
FilterSql FilterParser::parse(const QString &text) const
{
    FilterSql out;
    if (text.trimmed().isEmpty())
        return out;
    // Comes before the scans below, so an overlong text is not read at all; the error position is
    // the first character past the limit.
    if (text.size() > kMaxLength)
        throw FilterError(
            QStringLiteral("筛选条件过长 (最多 %1 个字符)").arg(kMaxLength), kMaxLength);
    // Half a surrogate pair is no character at all; it would reach the
    // database as broken text.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high half directly followed by a low half is one character and both are skipped. A
        // half left over on either side is refused, inside quoted strings too.
        const bool pair
            = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair)
            ++i;
        else if (c.isSurrogate())
            throw FilterError(QStringLiteral("筛选条件含有无效字符"), i);
    }
    // The constructor already cuts the text into tokens, so errors such as an unclosed quote are
    // thrown here, before parseAll() runs.
    Parser parser(text, resolver_);
    const NodePtr tree = parser.parseAll();
    Generator gen;
    // The top of the tree is a positive place. The values must be fetched after this call, because
    // they are collected while the text is written.
    out.where = gen.gen(*tree, true).text;
    out.values = gen.values;
    return out;
}

// Shortcut for a single text; it copies the resolver into a temporary FilterParser.
FilterSql parseFilter(const QString &text, const FilterResolver &resolver)
{
    return FilterParser(resolver).parse(text);
}

// Builds a resolver from a fixed list of names, matched without regard to case. Of two names that
// differ only in case, the later one replaces the earlier.
FilterResolver makeFilterResolver(const QList<QPair<QString, FilterField>> &fields)
{
    QHash<QString, FilterField> byName;
    for (const auto &[name, field] : fields)
        byName.insert(name.toLower(), field);
    // The map is captured by value, so the resolver stays usable after the list and this call are
    // gone.
    return [byName](const QString &name) -> std::optional<FilterField> {
        const auto it = byName.constFind(name.toLower());
        if (it == byName.constEnd())
            return std::nullopt;
        return *it;
    };
}

} // namespace store
