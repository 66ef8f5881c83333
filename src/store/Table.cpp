/*
 * Builds the SQL that walks, searches and writes one table in the order of an index. Naming a
 * table prepares the quoted columns, the insert text and the sort order in source_; opening then
 * takes the optional lock and the version slot. Searches and ranges first convert key values to
 * stored form, then become WHERE conditions whose placeholders and bound values must stay in step.
 * The leading entries of source_.order match the fields of index_ one for one, so the order is
 * rebuilt whenever the index changes. Writes address rows by rowid.
 */
#include "store/Table.h"

#include "store/AutoInc.h"
#include "store/Error.h"
#include "store/Sql.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <optional>

namespace store {

Table::Table(QObject *parent)
    : Dataset(parent)
{ }

Table::Table(const DatabasePtr &db, const QString &tableName, QObject *parent)
    : Dataset(parent)
{
    setDatabase(db);
    setTableName(tableName);
}

QString Table::tableName() const
{
    return def_ ? def_->name : QString();
}

void Table::setTableName(const QString &name)
{
    // The lookup comes before any change, so an unknown name throws with the present table still
    // open and intact. Naming the same table again keeps its index and range.
    const TableDef *def = &Schema::company().tableOrThrow(name);
    if (def == def_)
        return;
    // Closing must precede the change of def_, because closeSource unlocks the table by
    // def_->name.
    close();
    def_ = def;
    index_ = def_->primaryIndex();
    indexName_.clear();
    ranged_ = false;
    setDataFields(def_->fields);
    // Columns and placeholders are added in field order, which is what lets writeInsert bind field
    // i to parameter i + 1.
    source_.from = sql::quote(def_->name);
    source_.columns.clear();
    QStringList names;
    for (const FieldDef &f : def_->fields) {
        source_.columns.append(sql::quote(f.name));
        names.append(QStringLiteral("?"));
    }
    insertSql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(source_.from, source_.columns.join(QLatin1String(", ")),
                         names.join(QLatin1String(", ")));
    buildOrder();
    version_ = nullptr;
}

void Table::buildOrder()
{
    // With an index on two fields the result is three terms: position 0 and 1 for the index
    // fields, then rowid with column -1. Without an index rowid stands alone.
    source_.order.clear();
    if (index_) {
        for (int col : index_->columns) {
            const FieldDef &f = def_->fields[col];
            source_.order.append(OrderTerm { source_.columns[col], col, index_->descending,
                index_->caseInsensitive && f.type == FieldType::Text });
        }
    }
    // Equal keys keep row order, ascending even in a descending index, as the
    // SQL index holds them.
    source_.order.append(OrderTerm { QStringLiteral("rowid"), -1, false, false });
}

void Table::openSource()
{
    if (!def_)
        throw Error(code::invalidUse, QStringLiteral("%1 没有指定表名").arg(objectName()));
    if (!database()->tableExists(def_->name))
        throw Error(code::notFound, QStringLiteral("表 '%1' 不存在").arg(def_->name));
    // The flag is set only once lockTable has returned, so a failed lock leaves nothing for
    // closeSource to release.
    if (exclusive_) {
        database()->lockTable(def_->name);
        holdsExclusive_ = true;
    }
    version_ = database()->versionSlot(def_->name);
}

void Table::closeSource()
{
    // Cleared before the unlock, so a second close cannot release the lock twice.
    if (holdsExclusive_) {
        holdsExclusive_ = false;
        database()->unlockTable(def_->name);
    }
}

void Table::setExclusive(bool on)
{
    // The lock is taken during open, so a change made later would leave the flag and the held lock
    // disagreeing.
    if (isOpen())
        throw Error(
            code::invalidUse, QStringLiteral("%1 打开时不能改变独占方式").arg(objectName()));
    exclusive_ = on;
}

void Table::flush()
{
    if (database())
        database()->flush();
}

void Table::setIndexName(const QString &name)
{
    if (!def_)
        throw Error(code::invalidUse, QStringLiteral("%1 没有指定表名").arg(objectName()));
    const IndexDef *ix = def_->index(name);
    if (!ix && !name.isEmpty())
        throw Error(
            code::unknownName, QStringLiteral("表 '%1' 没有索引 '%2'").arg(def_->name, name));
    if (isOpen())
        checkBrowseMode();
    // An old range cannot survive this: its values were converted for the fields of the previous
    // index.
    index_ = ix;
    indexName_ = ix ? ix->name : QString();
    ranged_ = false;
    buildOrder();
    if (isOpen())
        reposition(true);
}

QVariantList Table::keyValues(const QVariantList &values) const
{
    // Without an index the limit is zero, so even one value is refused, while an empty list
    // passes.
    const int n = index_ ? int(index_->columns.size()) : 0;
    if (values.size() > n)
        throw Error(code::invalidUse, QStringLiteral("键值多于索引字段"));
    QVariantList out;
    for (int i = 0; i < values.size(); ++i)
        out.append(storageOfField(fields()[index_->columns[i]], values[i]));
    return out;
}

void Table::setRange(const QVariantList &low, const QVariantList &high)
{
    checkActive();
    checkBrowseMode();
    // Values are kept in stored form, since addConditions compares them directly with column
    // contents.
    low_ = keyValues(low);
    high_ = keyValues(high);
    ranged_ = true;
    reposition(false);
}

void Table::cancelRange()
{
    if (!ranged_)
        return;
    ranged_ = false;
    low_.clear();
    high_.clear();
    if (isOpen()) {
        checkBrowseMode();
        reposition(true);
    }
}

namespace {

    // Condition for keys at or after (`after` true) or at or before `values` in
    // the order of `terms`, NULL sorting first ascending. `nullsOut`: the
    // other bound already leaves out nulls in the first field.
    QString bound(const QList<QString> &exprs, const QList<bool> &descending,
        const QVariantList &values, int from, bool after, QVariantList &binds,
        bool nullsOut = false)
    {
        // Ends the recursion: fields past the given values are not restricted, and the caller
        // reads the empty text as "no further condition".
        if (from >= values.size())
            return {};
        const QString &e = exprs[from];
        const QVariant &x = values[from];
        // Strictly beyond `x` in the bound's direction: "later" in index order for
        // a lower bound, "earlier" for an upper one.
        const bool greater = after != descending[from];
        // Traced for ascending fields A, B and a lower bound (5, 3): the result is A >= ? AND (A >
        // ? OR (A = ? AND B >= ?)), bound to 5, 5, 5, 3.
        QString beyond;
        QVariantList beyondBinds;
        if (greater) {
            if (x.isNull()) {
                beyond = e + QLatin1String(" IS NOT NULL");
            } else {
                beyond = e + QLatin1String(" > ?");
                beyondBinds.append(x);
            }
        } else if (!x.isNull()) {
            // Nulls sort before every value, yet a SQL comparison with NULL is never true, so they
            // have to be admitted by name.
            beyond = QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(e);
            beyondBinds.append(x);
        }
        QString equal;
        QVariantList equalBinds;
        if (x.isNull()) {
            equal = e + QLatin1String(" IS NULL");
        } else {
            equal = e + QLatin1String(" = ?");
            equalBinds.append(x);
        }
        // A plain comparison on the field itself lets the engine walk the index from
        // the bound instead of testing every key; alone it is the whole bound when no
        // further field bounds and no null can lie beyond.
        QString range;
        if (!x.isNull() && greater)
            range = e + QLatin1String(" >= ?");
        else if (!x.isNull() && nullsOut)
            range = e + QLatin1String(" <= ?");
        // Collected apart because the remaining fields' placeholders come last in the text.
        // nullsOut is not handed down, as it speaks for the first field only.
        QVariantList restBinds;
        const QString rest = bound(exprs, descending, values, from + 1, after, restBinds);
        if (!range.isEmpty() && rest.isEmpty()) {
            binds.append(x);
            return range;
        }
        // Only the wording changes here; x is already in beyondBinds for the one placeholder.
        if (!greater && nullsOut && !x.isNull())
            beyond = e + QLatin1String(" < ?");
        QString atOrBeyond = rest.isEmpty() ? equal : QStringLiteral("%1 AND %2").arg(equal, rest);
        equalBinds += restBinds;
        // Nothing sorts before null, so a null bound in that direction leaves only the equality
        // and what follows it.
        if (beyond.isEmpty()) {
            binds += equalBinds;
            return atOrBeyond;
        }
        // Values are appended in the order their placeholders appear: range, beyond, equality,
        // then the remaining fields.
        if (!range.isEmpty())
            binds.append(x);
        binds += beyondBinds;
        binds += equalBinds;
        if (!range.isEmpty())
            return QStringLiteral("%1 AND (%2 OR (%3))").arg(range, beyond, atOrBeyond);
        return QStringLiteral("(%1 OR (%2))").arg(beyond, atOrBeyond);
    }

} // namespace

void Table::addConditions(QStringList &where, QVariantList &binds) const
{
    if (!ranged_ || !index_)
        return;
    QList<QString> exprs;
    QList<bool> descending;
    for (int i = 0; i < index_->columns.size(); ++i) {
        const OrderTerm &t = source_.order[i];
        exprs.append(termSql(t));
        descending.append(t.descending);
    }
    // Leading fields with equal bounds are plain equalities, which run along
    // the index.
    int common = 0;
    // For low (5, 1) and high (5, 9) on ascending A, B this yields A = ?, and the bounds below add
    // B >= ? and B <= ?. Two nulls count as equal; a null against a value ends the prefix.
    while (common < low_.size() && common < high_.size()) {
        const QVariant &a = low_[common];
        const QVariant &b = high_[common];
        if (a.isNull() != b.isNull() || (!a.isNull() && a != b))
            break;
        if (a.isNull()) {
            where.append(exprs[common] + QLatin1String(" IS NULL"));
        } else {
            where.append(exprs[common] + QLatin1String(" = ?"));
            binds.append(a);
        }
        ++common;
    }
    // A non-null first bound that lies above the nulls leaves them out for the
    // other bound too.
    const auto leavesOutNulls = [&](const QVariantList &values, bool after) {
        // In a descending field the high bound is the one that shuts out nulls, so each side is
        // asked about the other.
        return common < values.size() && !values[common].isNull() && after != descending[common];
    };
    QVariantList lowBinds;
    const QString lower
        = bound(exprs, descending, low_, common, true, lowBinds, leavesOutNulls(high_, false));
    if (!lower.isEmpty()) {
        where.append(lower);
        binds += lowBinds;
    }
    QVariantList highBinds;
    const QString upper
        = bound(exprs, descending, high_, common, false, highBinds, leavesOutNulls(low_, true));
    if (!upper.isEmpty()) {
        where.append(upper);
        binds += highBinds;
    }
}

bool Table::findKey(const QVariantList &values)
{
    checkActive();
    if (!index_ || values.isEmpty())
        throw Error(code::invalidUse, QStringLiteral("%1 没有当前索引").arg(objectName()));
    checkBrowseMode();
    const QVariantList key = keyValues(values);
    QStringList where;
    QVariantList binds;
    // A key may be shorter than the index; only its own fields are compared. Null needs IS NULL
    // because "= NULL" matches no row.
    for (int i = 0; i < key.size(); ++i) {
        const QString e = termSql(source_.order[i]);
        if (key[i].isNull()) {
            where.append(e + QLatin1String(" IS NULL"));
        } else {
            where.append(e + QLatin1String(" = ?"));
            binds.append(key[i]);
        }
    }
    Row r;
    if (!selectOne(where.join(QLatin1String(" AND ")), binds, &r))
        return false;
    positionAt(r);
    return true;
}

void Table::findNearest(const QVariantList &values)
{
    checkActive();
    if (!index_ || values.isEmpty())
        throw Error(code::invalidUse, QStringLiteral("%1 没有当前索引").arg(objectName()));
    checkBrowseMode();
    const QVariantList key = keyValues(values);
    QList<QString> exprs;
    QList<bool> descending;
    // Only as many terms as key values are needed, since bound stops at the end of the values.
    for (int i = 0; i < key.size(); ++i) {
        exprs.append(termSql(source_.order[i]));
        descending.append(source_.order[i].descending);
    }
    QVariantList binds;
    const QString cond = bound(exprs, descending, key, 0, true, binds);
    Row r;
    if (selectOne(cond, binds, &r))
        positionAt(r);
    else
        last();
}

void Table::rethrowWrite(const Error &e) const
{
    // Both replacements keep the error code, so callers can still tell the cases apart; only the
    // text gains the table name.
    if (e.code() == code::keyViolation)
        throw Error(code::keyViolation,
            QStringLiteral("键值重复: 表 '%1' 中已有相同主键的记录").arg(def_->name));
    if (e.code() == code::requiredField)
        throw Error(code::requiredField,
            QStringLiteral("表 '%1' 的必填字段没有值 (%2)").arg(def_->name, e.text()));
    throw e;
}

void Table::writeInsert(Row &row)
{
    // Outside the try block, so a refusal here keeps its own message.
    database()->checkWritable(def_->name);
    const int ai = def_->autoIncField();
    try {
        if (ai < 0) {
            Statement st = database()->prepare(insertSql_);
            for (int i = 0; i < def_->fields.size(); ++i)
                st.bind(i + 1, row.values[i]);
            st.run();
            // Later updates and deletes find the row by this number.
            row.rowid = database()->lastInsertRowid();
            return;
        }
        // The counter and the row go together. Outside a transaction they get
        // one of their own; inside one a savepoint per row would cost a
        // journal of its own, so a refused row gives its number back by hand.
        std::optional<Transaction> own;
        if (database()->transactionDepth() == 0)
            own.emplace(*database());
        Database &db = *database();
        // A null field asks for the next number. If the last was 41, the row gets 42 and previous
        // is 41; a given 50 raises the counter to 50, a given 30 leaves it.
        const bool assign = row.values[ai].isNull();
        qint64 previous = 0;
        if (assign) {
            const qint64 reserved = reserveAutoInc(db, def_->name);
            row.values[ai] = reserved;
            previous = reserved - 1;
        } else {
            // An import's own numbers count too.
            previous = lastAutoInc(db, def_->name);
            if (const qint64 given = row.values[ai].toLongLong(); given > previous)
                setLastAutoInc(db, def_->name, given);
        }
        try {
            Statement st = database()->prepare(insertSql_);
            for (int i = 0; i < def_->fields.size(); ++i)
                st.bind(i + 1, row.values[i]);
            st.run();
        } catch (...) {
            // Inside a caller's transaction the counter change would otherwise outlive the refused
            // row.
            if (!own)
                setLastAutoInc(db, def_->name, previous);
            // Back to null, so another attempt draws a number again instead of treating this one
            // as given.
            if (assign)
                row.values[ai] = QVariant();
            throw;
        }
        row.rowid = database()->lastInsertRowid();
        // The commit comes last, after the insert succeeded and its rowid was read.
        if (own)
            own->commit();
    } catch (const Error &e) {
        rethrowWrite(e);
    }
}

void Table::writeUpdate(Row &row, const QBitArray &changed)
{
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < def_->fields.size(); ++i) {
        // Assignments and values grow together. With fields 1 and 3 changed, the binds are value
        // 1, value 3 and finally the rowid for the WHERE clause.
        if (changed.testBit(i)) {
            sets.append(source_.columns[i] + QLatin1String(" = ?"));
            binds.append(row.values[i]);
        }
    }
    // An unchanged row runs no statement and is not even checked for write access.
    if (sets.isEmpty())
        return;
    database()->checkWritable(def_->name);
    binds.append(row.rowid);
    try {
        Statement st = database()->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                               .arg(source_.from, sets.join(QLatin1String(", "))));
        st.bindAll(binds);
        st.run();
    } catch (const Error &e) {
        rethrowWrite(e);
    }
}

void Table::writeDelete(const Row &row)
{
    database()->checkWritable(def_->name);
    Statement st
        = database()->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(source_.from));
    // Rowid identifies the row even in a table without an index.
    st.bind(1, row.rowid);
    st.run();
}

void Table::lockTable()
{
    // Works on a closed table too, and leaves holdsExclusive_ alone, which tracks only the lock
    // taken by opening.
    if (!def_ || !database())
        throw Error(code::invalidUse, QStringLiteral("%1 没有指定表名").arg(objectName()));
    database()->lockTable(def_->name);
}

void Table::unlockTable()
{
    // Does nothing when no table or database is set, unlike lockTable, which throws.
    if (def_ && database())
        database()->unlockTable(def_->name);
}

} // namespace store
