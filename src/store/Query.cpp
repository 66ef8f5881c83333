/*
 * Runs a read-only SELECT and presents its rows as a Dataset. Opening translates the SQL text and,
 * in the usual mode, materialize() copies the result into a temporary table whose rowid keeps the
 * statement's order; the dataset then reads that table through source_. With a row key set,
 * openPaged() makes no table: the statement itself, split from its ORDER BY, becomes the source.
 * The tokenizer at the top serves both modes, finding what each parameter is compared with and
 * where ORDER BY starts. Parameters must be set before the open or refresh that uses them, and
 * checkSource() rebuilds a snapshot that a rollback removed.
 */
#include "store/Query.h"

#include "store/Error.h"
#include "store/SchemaLookup.h"
#include "store/Sql.h"
#include "store/SqlTranslate.h"
#include "store/Values.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace store {

namespace {

    // Shared by every Query in the process, so two queries on one connection never get the same
    // snapshot name: the first is "_q1", the next "_q2".
    int nextSnapshot = 0;

    // ------------------------------------------------ parameter kinds

    enum class Tok { Ident, Param, Op, Dot, Other };

    // One piece of the SQL text. A Param's text is the name without its colon, and a quoted
    // string's text has lost its quotes, so `at`, not the length of `text`, must be used to cut
    // the original statement.
    struct Token
    {
        Tok type;
        QString text; // identifiers unquoted; keywords as written
        int at = 0; // where it starts in the text
    };

    // Every character from 0x80 up counts as part of a name, so Chinese table and column names
    // need no quotes to be read as one token.
    bool isIdentStart(QChar c)
    {
        return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
    }

    // A digit or "$" may continue a name but not start one; tokens() relies on this to tell a name
    // from a number.
    bool isIdentPart(QChar c)
    {
        return isIdentStart(c) || c.isDigit() || c == QLatin1Char('$');
    }

    // The tokens that matter for finding what a parameter is compared with;
    // strings, numbers and comments become Other (or vanish).
    QList<Token> tokens(const QString &sql)
    {
        QList<Token> out;
        const int n = int(sql.size());
        int i = 0;
        while (i < n) {
            const int start = i;
            // Remembered so that the end of the loop can tell whether this round added a token;
            // spaces and comments add none and must not change the position of the token before
            // them.
            const qsizetype before = out.size();
            const QChar c = sql[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
                while (i < n && sql[i] != QLatin1Char('\n'))
                    ++i;
            } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
                const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
                // A block comment that is never closed runs to the end of the text.
                i = end < 0 ? n : end + 2;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
                const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
                QString text;
                ++i;
                while (i < n) {
                    if (sql[i] == close) {
                        // A doubled quote stands for one quote character inside the text: 'it''s'
                        // gives it's. Square brackets have no such doubling, so the first "]"
                        // closes the name.
                        if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                            text += close;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    text += sql[i++];
                }
                // Only single quotes make a string value. Double quotes and brackets enclose
                // names, which must stay Ident so that a quoted column can still be looked up.
                out.append({ c == QLatin1Char('\'') ? Tok::Other : Tok::Ident, text });
            } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1])) {
                int j = i + 1;
                while (j < n && isIdentPart(sql[j]))
                    ++j;
                out.append({ Tok::Param, sql.mid(i + 1, j - i - 1) });
                i = j;
            } else if (isIdentStart(c)) {
                int j = i;
                while (j < n && isIdentPart(sql[j]))
                    ++j;
                out.append({ Tok::Ident, sql.mid(i, j - i) });
                i = j;
            } else if (c.isDigit()) {
                // Takes the decimal point along, so 1.5 is one token and does not leave a Dot that
                // would look like a qualified name.
                int j = i;
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('.')))
                    ++j;
                out.append({ Tok::Other, sql.mid(i, j - i) });
                i = j;
            } else if (c == QLatin1Char('.')) {
                out.append({ Tok::Dot, QStringLiteral(".") });
                ++i;
            } else if (QStringLiteral("<>=!").contains(c)) {
                // An operator has at most two characters, and "!" can only come first: "<=", "<>",
                // "!=" and "==" each give one Op.
                int j = i + 1;
                if (j < n && QStringLiteral("<>=").contains(sql[j]))
                    ++j;
                out.append({ Tok::Op, sql.mid(i, j - i) });
                i = j;
            } else {
                out.append({ Tok::Other, QString(c) });
                ++i;
            }
            if (out.size() > before)
                out.last().at = start;
        }
        return out;
    }

    bool isKeyword(const Token &t, const char *word)
    {
        return t.type == Tok::Ident
            && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Tells whether a token cannot be a table name or its alias. Without the word list, "FROM a
    // WHERE" would record WHERE as an alias of a.
    bool endsTableName(const Token &t)
    {
        static const QSet<QString> words { "WHERE", "INNER", "LEFT", "RIGHT", "OUTER", "FULL",
            "CROSS", "JOIN", "ON", "ORDER", "GROUP", "HAVING", "UNION", "LIMIT", "USING", "NATURAL",
            "AS", "SELECT" };
        return t.type != Tok::Ident || words.contains(t.text.toUpper());
    }

    // Tables in the text and the names they go by: lower-case alias or table -> table.
    void collectTables(const QList<Token> &t, QHash<QString, QString> &alias, QStringList &tables)
    {
        const int n = int(t.size());
        // Scans the whole text without regard to parentheses, so tables of sub-selects land in the
        // same lists. A sub-select directly after FROM ends the inner loop at its "(", and its own
        // FROM is met later in the scan.
        for (int i = 0; i + 1 < n; ++i) {
            if (!isKeyword(t[i], "FROM") && !isKeyword(t[i], "JOIN"))
                continue;
            int j = i + 1;
            for (;;) {
                if (j >= n || t[j].type != Tok::Ident || endsTableName(t[j]))
                    break;
                const QString table = t[j].text;
                tables.append(table);
                // The table's own name is entered even when an alias follows, so "FROM Orders o,
                // Items" gives orders and o for Orders, and items for Items.
                alias.insert(table.toLower(), table);
                ++j;
                if (j < n && isKeyword(t[j], "AS"))
                    ++j;
                if (j < n && !endsTableName(t[j])) {
                    alias.insert(t[j].text.toLower(), table);
                    ++j;
                }
                if (j < n && t[j].type == Tok::Other && t[j].text == QLatin1String(","))
                    ++j;
                else
                    break;
            }
        }
    }

    // What each ":name" of `sql` is compared with, as far as the text shows it:
    // "col = :p", ":p <> T.col", "col BETWEEN :a AND :b". Names in lower case.
    QHash<QString, FieldKind> parameterKinds(const QString &sql)
    {
        const QList<Token> t = tokens(sql);
        const int n = int(t.size());
        QHash<QString, QString> alias;
        QStringList tables;
        collectTables(t, alias, tables);

        const SqlColumnLookup lookup = companyColumnLookup();
        const auto kindOf
            = [&](const QString &qualifier, const QString &column) -> std::optional<FieldKind> {
            // A qualifier that is not a known alias is tried as the table name itself.
            if (!qualifier.isEmpty()) {
                const QString table = alias.value(qualifier.toLower(), qualifier);
                return lookup(table, column);
            }
            std::optional<FieldKind> found;
            for (const QString &table : std::as_const(tables)) {
                const std::optional<FieldKind> k = lookup(table, column);
                if (!k)
                    continue;
                // An unqualified column found in several tables is used only if all of them give
                // it the same kind. With Integer in one and Text in another the kind stays
                // unknown, and the parameter is stored by its own type.
                if (found && *found != *k)
                    return std::nullopt;
                found = k;
            }
            return found;
        };
        // A column reference ending at token `end` (inclusive) / starting at `begin`.
        const auto refBefore = [&](int end) -> std::optional<FieldKind> {
            // Only a plain column reference gives a kind. In "UPPER(c) = :p" the token before the
            // operator is ")", so nothing is concluded from that side.
            if (end < 0 || t[end].type != Tok::Ident)
                return std::nullopt;
            if (end >= 2 && t[end - 1].type == Tok::Dot && t[end - 2].type == Tok::Ident)
                return kindOf(t[end - 2].text, t[end].text);
            return kindOf({}, t[end].text);
        };
        const auto refAfter = [&](int begin) -> std::optional<FieldKind> {
            if (begin >= n || t[begin].type != Tok::Ident)
                return std::nullopt;
            if (begin + 2 < n && t[begin + 1].type == Tok::Dot && t[begin + 2].type == Tok::Ident)
                return kindOf(t[begin].text, t[begin + 2].text);
            return kindOf({}, t[begin].text);
        };

        QHash<QString, FieldKind> kinds;
        for (int i = 0; i < n; ++i) {
            if (t[i].type != Tok::Param)
                continue;
            std::optional<FieldKind> k;
            if (i >= 1 && t[i - 1].type == Tok::Op) {
                k = refBefore(i - 2);
            } else if (i >= 2 && isKeyword(t[i - 1], "BETWEEN")) {
                k = refBefore(isKeyword(t[i - 2], "NOT") ? i - 3 : i - 2);
            } else if (i >= 4 && isKeyword(t[i - 1], "AND") && isKeyword(t[i - 3], "BETWEEN")) {
                k = refBefore(isKeyword(t[i - 4], "NOT") ? i - 5 : i - 4);
            }
            // The column may stand on the right, as in ":p <> T.col". This is tried only when the
            // left side gave nothing.
            if (!k && i + 1 < n && t[i + 1].type == Tok::Op)
                k = refAfter(i + 2);
            const QString key = t[i].text.toLower();
            // A name used several times keeps the kind of its first recognised comparison, since
            // one value is converted once per name and kind.
            if (k && !kinds.contains(key))
                kinds.insert(key, *k);
        }
        return kinds;
    }

    // Turns a kind into a field type so that parameterValue() can hand toStorage() a made-up field
    // definition. The last return covers a value outside the enumeration.
    FieldType typeOf(FieldKind kind)
    {
        switch (kind) {
        case FieldKind::Text:
            return FieldType::Text;
        case FieldKind::Memo:
            return FieldType::Memo;
        case FieldKind::Integer:
            return FieldType::Integer;
        case FieldKind::Float:
            return FieldType::Float;
        case FieldKind::Boolean:
            return FieldType::Boolean;
        case FieldKind::Currency:
            return FieldType::Currency;
        case FieldKind::Date:
            return FieldType::Date;
        }
        return FieldType::Text;
    }

    // Says which value types may be a parameter. Money is compared on its own because a custom
    // type's id is assigned at run time and cannot be a case label. Others, such as a list, are
    // refused.
    bool isBindable(const QVariant &value)
    {
        if (value.metaType() == QMetaType::fromType<Money>())
            return true;
        switch (value.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::QString:
        case QMetaType::QChar:
        case QMetaType::QByteArray:
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return true;
        default:
            return false;
        }
    }

    // `value` of parameter `name` in the stored form of what it is compared with.
    QVariant parameterValue(
        const QString &name, const QVariant &value, std::optional<FieldKind> kind)
    {
        // Null has to be settled first: an invalid QVariant has no bindable type and would
        // otherwise be refused below.
        if (!value.isValid() || value.isNull())
            return {};
        const auto refuse = [&](const QString &expected) {
            // A value that cannot be bound may have no useful text form, so the message shows its
            // type name instead.
            const QString shown
                = isBindable(value) ? value.toString() : QString::fromLatin1(value.typeName());
            return Error(code::invalidValue,
                QStringLiteral("查询参数 :%1 应为%2, '%3' 不能使用").arg(name, expected, shown));
        };
        if (!isBindable(value))
            throw refuse(kind ? fieldKindName(*kind) : QStringLiteral("数值、文本或日期"));
        // With no known comparison, the value's own type decides its stored form.
        if (!kind)
            return storageOf(value);
        // Text compares as given: an empty text stays empty, not null.
        if ((*kind == FieldKind::Text || *kind == FieldKind::Memo)
            && value.metaType().id() == QMetaType::QString)
            return value;
        try {
            // Converts the value by the same routine as a field of that kind. The field made up
            // here has no size limit to report and is not required; its name carries the colon so
            // it reads as a parameter.
            return toStorage(FieldDef { QLatin1Char(':') + name, typeOf(*kind), 0, false }, value);
        } catch (const Error &) {
            // The conversion error is replaced by one that names the parameter and the kind
            // expected.
            throw refuse(fieldKindName(*kind));
        }
    }

} // namespace

Query::Query(QObject *parent)
    : Dataset(parent)
{
    snapshot_ = QStringLiteral("_q%1").arg(++nextSnapshot);
}

Query::Query(const DatabasePtr &db, QObject *parent)
    : Query(parent)
{
    setDatabase(db);
}

Query::~Query()
{
    // An exception leaving a destructor would end the program, so a failed drop is swallowed here.
    try {
        dropSnapshot();
    } catch (const Error &) {
        // the connection is going away as well
    }
}

// Every change to the text closes the query first, so that an open result never belongs to a
// different text from the one held.
void Query::setSql(const QStringList &lines)
{
    close();
    sql_ = lines;
}

void Query::setSql(const QString &text)
{
    setSql(text.split(QLatin1Char('\n')));
}

void Query::setSqlLine(int index, const QString &line)
{
    close();
    while (sql_.size() <= index)
        sql_.append(QString());
    sql_[index] = line;
}

void Query::appendToSqlLine(int index, const QString &text)
{
    close();
    while (sql_.size() <= index)
        sql_.append(QString());
    sql_[index] += text;
}

void Query::addSqlLine(const QString &line)
{
    close();
    sql_.append(line);
}

// Gives the statement in the form the engine is asked to prepare. Translation errors come out as
// code::invalidSql, and an empty text as code::invalidUse.
QString Query::translatedSql() const
{
    const QString raw = text();
    if (raw.isEmpty())
        throw Error(code::invalidUse, QStringLiteral("%1 没有 SQL 语句").arg(objectName()));
    try {
        return translateSql(raw, companyColumnLookup());
    } catch (const SqlError &e) {
        throw Error(code::invalidSql, e.message());
    }
}

// Does not close the query: an open result stays as it is until refresh() or the next open runs
// the statement with the new value. Names ignore letter case, and a name the text lacks is simply
// not used.
void Query::setParam(const QString &name, const QVariant &value)
{
    params_.insert(name.toLower(), value);
}

QVariant Query::param(const QString &name) const
{
    return params_.value(name.toLower());
}

// The key is pasted into the already translated statement, so it must be an expression the engine
// itself accepts. closeSource() and checkSource() branch on rowKey_, which is why it changes only
// after close(). A blank key returns to snapshots.
void Query::setPagedReading(const QString &rowKey)
{
    close();
    rowKey_ = rowKey.trimmed();
}

// Overrides what the company schema says about a result column, and gives a type to computed
// columns, which would otherwise be Text. It is read when the source is next built.
void Query::setFieldType(const QString &column, FieldType type, int size)
{
    declared_.insert(column.toLower(), FieldDef { column, type, size, false });
}

QString Query::text() const
{
    QString t = sql_.join(QLatin1Char('\n')).trimmed();
    // The text is later embedded in CREATE TEMP TABLE ... AS or put in parentheses, where a
    // closing semicolon would cut the statement short.
    while (t.endsWith(QLatin1Char(';')))
        t.chop(1);
    return t;
}

void Query::openSource()
{
    materialize();
}

void Query::closeSource()
{
    // Paged reading makes no table, so there is nothing to drop.
    if (rowKey_.isEmpty())
        dropSnapshot();
    // The next open may bring other columns.
    source_.columns.clear();
}

// The snapshot as a table name: temporary tables live in "temp" on SQLite
// and in "pg_temp" on a server.
QString Query::snapshotTable() const
{
    return (database() && database()->isServer() ? QStringLiteral("pg_temp.")
                                                 : QStringLiteral("temp."))
        + sql::quote(snapshot_);
}

void Query::dropSnapshot()
{
    // Nothing is done without an open database. IF EXISTS matters because this also runs before
    // the first snapshot is made and after a rollback has removed one.
    if (database() && database()->isOpen())
        database()->prepare(QStringLiteral("DROP TABLE IF EXISTS %1").arg(snapshotTable())).run();
}

void Query::materialize()
{
    const QString select = translatedSql();
    if (!rowKey_.isEmpty()) {
        openPaged(select);
        return;
    }
    Database &db = *database();

    // The result's columns and where they come from.
    QList<FieldDef> defs;
    QList<int> hidden; // result columns the snapshot drops
    {
        // The statement is prepared but never stepped, just to learn its columns. It ends with
        // this block, before the table is dropped and made again, and a text that fails here
        // leaves the old snapshot in place.
        Statement probe = [&] {
            try {
                return db.prepare(select);
            } catch (const Error &e) {
                // The engine's reading of the text (no such table or column,
                // syntax): the query's fault, not the company's.
                if (e.code() != code::engine)
                    throw;
                throw Error(code::invalidSql, QStringLiteral("SQL 语句有误: %1").arg(e.text()));
            }
        }();
        if (!probe.isReadOnly())
            throw Error(code::invalidUse, QStringLiteral("查询只能读取数据: %1").arg(select));
        // On a server every company table has a rowid column, which "*" and
        // "T.*" would show; SQLite's rowid shows only where the text names it.
        static const QRegularExpression namesRowid(
            QStringLiteral("\\browid\\b"), QRegularExpression::CaseInsensitiveOption);
        const bool hideRowids = db.isServer() && !namesRowid.match(select).hasMatch();
        QSet<QString> seen;
        for (int i = 0; i < probe.columnCount(); ++i) {
            if (hideRowids && probe.columnOrigin(i) == u"rowid"
                && !probe.columnTable(i).isEmpty()) {
                hidden.append(i);
                continue;
            }
            QString name = probe.columnName(i);
            // Result columns of one name are numbered: a, a, a become a, a_1, a_2. The loop also
            // steps past a name such as a_1 that an earlier column already has.
            for (int n = 1; seen.contains(name.toLower()); ++n)
                name = probe.columnName(i) + QStringLiteral("_%1").arg(n);
            seen.insert(name.toLower());
            FieldDef d { name, FieldType::Text, 0, false };
            const auto declared = declared_.constFind(name.toLower());
            // A type declared with setFieldType() wins over the schema's. A column with neither
            // stays Text.
            if (declared != declared_.constEnd()) {
                d = *declared;
            } else if (const TableDef *t = Schema::company().table(probe.columnTable(i))) {
                if (const FieldDef *f = t->field(probe.columnOrigin(i)))
                    d = *f;
            }
            d.name = name;
            // A column that is required in its table can still be null in a result, for example on
            // the empty side of an outer join.
            d.required = false;
            defs.append(d);
        }
    }

    dropSnapshot();
    {
        // The server refuses a result with two columns of one name (max(a), max(b)), which
        // SQLite renames itself; there the snapshot takes the names given above.
        QString columns;
        if (db.isServer()) {
            QStringList names;
            for (const FieldDef &d : std::as_const(defs))
                names.append(sql::quote(d.name));
            // Puts the hidden columns back at their original places, since the name list must
            // match the SELECT by position. With hidden columns 0 and 2 and names a, b this gives
            // _hidden0, a, _hidden1, b. It works only because `hidden` is in ascending order.
            for (int i = 0; i < hidden.size(); ++i)
                names.insert(hidden[i], sql::quote(QStringLiteral("_hidden%1").arg(i)));
            columns = QStringLiteral(" (%1)").arg(names.join(QLatin1String(", ")));
        }
        Statement create = db.prepare(QStringLiteral("CREATE TEMP TABLE %1%2 AS %3")
                                          .arg(sql::quote(snapshot_), columns, select));
        const QHash<QString, FieldKind> kinds = parameterKinds(select);
        for (int i = 1; i <= create.parameterCount(); ++i) {
            // The engine reports the name with its leading mark, which is cut off here. A bare "?"
            // leaves an empty name and is refused.
            const QString name = create.parameterName(i).mid(1);
            if (name.isEmpty())
                throw Error(
                    code::invalidSql, QStringLiteral("查询 %1 中有未命名的参数").arg(objectName()));
            const auto given = params_.constFind(name.toLower());
            // A parameter never set is an error and does not count as null; to compare with null,
            // a null value must be set.
            if (given == params_.constEnd())
                throw Error(code::unknownName,
                    QStringLiteral("查询 %1 的参数 :%2 没有值").arg(objectName(), name));
            const auto kind = kinds.constFind(name.toLower());
            create.bind(i,
                parameterValue(
                    name, *given, kind == kinds.constEnd() ? std::nullopt : std::optional(*kind)));
        }
        create.run();
    }
    if (db.isServer()) {
        // Rows are numbered in the order the statement gave them, as SQLite's rowid numbers
        // them: the new column is filled in that order when the table is rewritten (a
        // temporary table is always read from its start). A statement that selects a rowid
        // of its own keeps it.
        QStringList changes;
        for (int i = 0; i < hidden.size(); ++i)
            changes.append(QStringLiteral("DROP COLUMN _hidden%1").arg(i));
        changes.append(
            QStringLiteral("ADD COLUMN IF NOT EXISTS rowid bigint GENERATED ALWAYS AS IDENTITY"));
        db.execScript(QStringLiteral("ALTER TABLE %1 %2")
                          .arg(snapshotTable(), changes.join(QLatin1String(", "))));
    }
    // Noted once the table exists, so checkSource() looks for the table again only after the epoch
    // has moved.
    epoch_ = db.epoch();

    source_ = Source {};
    source_.from = snapshotTable();
    {
        Statement cols = db.prepare(db.isServer()
                ? QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?)"
                                 " AND attnum > 0 AND NOT attisdropped AND attname <> 'rowid'"
                                 " ORDER BY attnum")
                : QStringLiteral("SELECT name FROM pragma_table_info(?, 'temp')"));
        cols.bind(1, db.isServer() ? snapshotTable() : snapshot_);
        // Names are read back from the table because the engine may have renamed duplicates in its
        // own way. They pair with `defs` by position, not by name.
        while (cols.step())
            source_.columns.append(sql::quote(cols.column(0).toString()));
    }
    // Reading by rowid returns the rows in the order the statement gave them. The -1 marks a term
    // that is not one of the result columns; openPaged() puts a column index there.
    source_.order.append(OrderTerm { QStringLiteral("rowid"), -1, false, false });
    setDataFields(defs);
}

// The result read where the dataset pages: the text without its ORDER BY, with the row key as
// its first column, is the source, and its ORDER BY the source's order.
void Query::openPaged(const QString &select)
{
    Database &db = *database();
    const auto refuse = [&](const QString &why) {
        return Error(
            code::invalidUse, QStringLiteral("查询 %1 不能分段读取: %2").arg(objectName(), why));
    };
    // Tokens of the translated text, because the positions in them are used to cut that same text.
    const QList<Token> t = tokens(select);
    const int n = int(t.size());
    // The last ORDER BY outside parentheses.
    int orderAt = -1;
    // An ORDER BY inside parentheses belongs to a sub-select or a window and must stay in the
    // body.
    for (int i = 0, depth = 0; i + 1 < n; ++i) {
        if (t[i].type == Tok::Other && t[i].text == QLatin1String("("))
            ++depth;
        else if (t[i].type == Tok::Other && t[i].text == QLatin1String(")"))
            --depth;
        else if (depth == 0 && isKeyword(t[i], "ORDER") && isKeyword(t[i + 1], "BY"))
            orderAt = i;
    }
    if (orderAt < 0)
        throw refuse(QStringLiteral("没有 ORDER BY"));
    // The key is inserted right after SELECT, which only works where a column list follows. With
    // DISTINCT, the added key would also change which rows count as equal.
    if (n < 2 || !isKeyword(t[0], "SELECT") || isKeyword(t[1], "DISTINCT")
        || isKeyword(t[1], "ALL"))
        throw refuse(QStringLiteral("不是简单的 SELECT"));
    // With key T.rowid, "SELECT a, b FROM T ORDER BY a" becomes "SELECT T.rowid AS rowid, a, b
    // FROM T".
    const QString body = QStringLiteral("SELECT %1 AS rowid, ").arg(rowKey_)
        + select.mid(t[1].at, t[orderAt].at - t[1].at).trimmed();

    // The sort terms as written: [qualifier.]column [ASC|DESC] [COLLATE NOCASE].
    struct Term
    {
        QString qualifier;
        QString column;
        bool descending = false;
        bool caseInsensitive = false;
    };
    QList<Term> terms;
    for (int i = orderAt + 2; i < n;) {
        Term term;
        // A position such as ORDER BY 1 or an expression in parentheses is refused here.
        if (t[i].type != Tok::Ident)
            throw refuse(QStringLiteral("ORDER BY 只能列出结果中的列"));
        if (i + 2 < n && t[i + 1].type == Tok::Dot && t[i + 2].type == Tok::Ident) {
            term.qualifier = t[i].text;
            term.column = t[i + 2].text;
            i += 3;
        } else {
            term.column = t[i].text;
            ++i;
        }
        for (; i < n && !(t[i].type == Tok::Other && t[i].text == QLatin1String(",")); ++i) {
            if (isKeyword(t[i], "DESC")) {
                term.descending = true;
            } else if (isKeyword(t[i], "COLLATE") && i + 1 < n && isKeyword(t[i + 1], "NOCASE")) {
                term.caseInsensitive = true;
                ++i;
            } else if (!isKeyword(t[i], "ASC")) {
                // Also catches what follows the sort list: in "ORDER BY a LIMIT 5" the word LIMIT
                // is refused, not silently dropped with the ORDER BY.
                throw refuse(QStringLiteral("ORDER BY 只能列出结果中的列"));
            }
        }
        ++i; // the comma
        terms.append(term);
    }

    QList<FieldDef> defs;
    QStringList origins; // lower-case table.column of each result column
    {
        Statement probe = [&] {
            try {
                return db.prepare(body);
            } catch (const Error &e) {
                if (e.code() != code::engine)
                    throw;
                throw Error(code::invalidSql, QStringLiteral("SQL 语句有误: %1").arg(e.text()));
            }
        }();
        if (!probe.isReadOnly())
            throw Error(code::invalidUse, QStringLiteral("查询只能读取数据: %1").arg(select));
        // This path never binds params_, so a statement that needs values cannot be read this way.
        if (probe.parameterCount() > 0)
            throw refuse(QStringLiteral("有参数"));
        QSet<QString> seen;
        // Starts at 1 because column 0 is the row key, which is not a field of the result. `defs`
        // and `origins` therefore share indexes, one less than the probe's.
        for (int i = 1; i < probe.columnCount(); ++i) {
            const QString name = probe.columnName(i);
            // The outer query picks columns by name, so a duplicate would be ambiguous; there is
            // no table here in which it could be renamed.
            if (seen.contains(name.toLower()))
                throw refuse(QStringLiteral("两列同名 '%1'").arg(name));
            seen.insert(name.toLower());
            FieldDef d { name, FieldType::Text, 0, false };
            const auto declared = declared_.constFind(name.toLower());
            if (declared != declared_.constEnd()) {
                d = *declared;
            } else if (const TableDef *table = Schema::company().table(probe.columnTable(i))) {
                if (const FieldDef *f = table->field(probe.columnOrigin(i)))
                    d = *f;
            }
            d.name = name;
            d.required = false;
            defs.append(d);
            origins.append(
                (probe.columnTable(i) + QLatin1Char('.') + probe.columnOrigin(i)).toLower());
        }
    }

    QHash<QString, QString> alias;
    QStringList tables;
    collectTables(tokens(body), alias, tables);
    source_ = Source {};
    // The snapshot name serves only as the alias of the sub-select.
    source_.from = QStringLiteral("(%1) AS %2").arg(body, sql::quote(snapshot_));
    for (const FieldDef &d : std::as_const(defs))
        source_.columns.append(sql::quote(d.name));
    for (const Term &term : std::as_const(terms)) {
        int column = -1;
        if (term.qualifier.isEmpty()) {
            // A column's own name, else the one column read from a table column of that name.
            for (int i = 0; i < defs.size() && column < 0; ++i) {
                if (defs[i].name.compare(term.column, Qt::CaseInsensitive) == 0)
                    column = i;
            }
            // The leading dot keeps a column "code" from matching "subcode". For "SELECT x.Code AS
            // c ... ORDER BY Code" no result column is called Code, but one origin ends in
            // ".code", so c is sorted by. With two such origins the term is refused.
            const QString suffix = QLatin1Char('.') + term.column.toLower();
            int found = 0;
            for (int i = 0; i < origins.size() && column < 0; ++i)
                found += origins[i].endsWith(suffix) ? 1 : 0;
            for (int i = 0; i < origins.size() && column < 0 && found == 1; ++i) {
                if (origins[i].endsWith(suffix))
                    column = i;
            }
        } else {
            // The alias is resolved to its table first, because origins hold table names: with
            // "Orders x", the term x.Code is looked up as "orders.code".
            const QString table = alias.value(term.qualifier.toLower(), term.qualifier);
            column = int(origins.indexOf((table + QLatin1Char('.') + term.column).toLower()));
        }
        if (column < 0) {
            throw refuse(QStringLiteral("排序 '%1' 不是结果中的列")
                             .arg(term.qualifier.isEmpty()
                                     ? term.column
                                     : term.qualifier + QLatin1Char('.') + term.column));
        }
        // Sorting uses the result's name for the column, since outside the sub-select its tables
        // and aliases are no longer visible.
        source_.order.append(OrderTerm {
            sql::quote(defs[column].name), column, term.descending, term.caseInsensitive });
    }
    // The row key comes last to settle ties, so rows with equal sort values keep a fixed order
    // between pages. This holds only if the key is unique.
    source_.order.append(OrderTerm { QStringLiteral("rowid"), -1, false, false });
    setDataFields(defs);
}

// Makes sure the snapshot still exists before it is read. While the epoch is unchanged this costs
// no statement. If the table is gone, the query is run again with the parameters now set, so the
// rows can differ from those read before.
void Query::checkSource()
{
    if (!rowKey_.isEmpty())
        return;
    // A rollback takes temporary tables made inside the transaction with it.
    Database &db = *database();
    if (db.epoch() == epoch_)
        return;
    epoch_ = db.epoch();
    Statement st = db.prepare(db.isServer()
            ? QStringLiteral("SELECT 1 WHERE to_regclass(?) IS NOT NULL")
            : QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = ?"));
    st.bind(1, db.isServer() ? snapshotTable() : snapshot_);
    if (!st.step())
        materialize();
}

// Runs the statement again before the base class re-reads, so the rows it fetches come from the
// new source. The query must be open and not in the middle of an edit.
void Query::refresh()
{
    checkActive();
    checkBrowseMode();
    materialize();
    Dataset::refresh();
}

} // namespace store
