/*
 * Keeps one row per table, keyed by the table's name, with the last number given out. A
 * reservation reads that row, or the highest number the table holds when there is no row, and
 * writes it back raised by the count. AutoIncRun remembers the result within a transaction and
 * skips the reading from its second reservation on.
 */
#include "store/AutoInc.h"

#include "store/Error.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "store/Transaction.h"

#include <optional>
#include <utility>

namespace store {

namespace {

    const TableDef &counted(const QString &table)
    {
        const TableDef &t = Schema::company().tableOrThrow(table);
        if (t.autoIncField() < 0)
            throw Error(code::invalidUse, QStringLiteral("表 '%1' 没有自动编号字段").arg(t.name));
        return t;
    }

    // The counter statements run once per appended row: their texts are made once.
    QString counterSql(const char *pattern)
    {
        return QString::fromLatin1(pattern).arg(sql::quote(QLatin1String(sql::autoIncTable)));
    }

    // No value means that the table has no counter row yet, which differs from a stored 0:
    // writeCounter() must then insert instead of update.
    std::optional<qint64> storedCounter(Database &db, const TableDef &t)
    {
        static const QString select = counterSql("SELECT LastValue FROM %1 WHERE TableName = ?");
        Statement st = db.prepare(select);
        st.bind(1, t.name);
        if (st.step())
            return st.columnInt64(0);
        return std::nullopt;
    }

    qint64 highestHeld(Database &db, const TableDef &t)
    {
        // max() over an empty table is null; coalesce turns it into 0, so numbering starts at 1.
        Statement st
            = db.prepare(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                             .arg(sql::quote(t.fields[t.autoIncField()].name), sql::quote(t.name)));
        st.step();
        return st.columnInt64(0);
    }

    // `stored` must tell whether the row exists, since an update without one would change nothing
    // and lose the value silently. The numbered parameters let both statements share the binds
    // below, although the update names the value first.
    void writeCounter(Database &db, const TableDef &t, qint64 value, bool stored)
    {
        static const QString update
            = counterSql("UPDATE %1 SET LastValue = ?2 WHERE TableName = ?1");
        static const QString insert
            = counterSql("INSERT INTO %1 (TableName, LastValue) VALUES (?1, ?2)");
        Statement st = db.prepare(stored ? update : insert);
        st.bind(1, t.name);
        st.bind(2, value);
        st.run();
    }

} // namespace

qint64 reserveAutoInc(Database &db, const QString &table, int count)
{
    const TableDef &t = counted(table);
    if (count < 1)
        throw Error(code::invalidUse, QStringLiteral("自动编号数目无效: %1").arg(count));
    db.ensureAutoIncTable();
    // Read and write back in one transaction. Inside the caller's, a savepoint would cost a
    // journal of its own for two statements that its rollback undoes anyway.
    std::optional<Transaction> own;
    if (db.transactionDepth() == 0)
        own.emplace(db);
    const std::optional<qint64> stored = storedCounter(db, t);
    const qint64 last = stored ? *stored : highestHeld(db, t);
    // With 7 as the last value and a count of 3, the counter becomes 10 and the caller gets 8, to
    // use 8, 9 and 10.
    writeCounter(db, t, last + count, stored.has_value());
    if (own)
        own->commit();
    return last + 1;
}

AutoIncRun::AutoIncRun(Database &db, QString table)
    : db_(db)
    , table_(std::move(table))
{ }

qint64 AutoIncRun::reserve(int count)
{
    if (last_ == 0 || db_.transactionDepth() == 0) {
        const qint64 first = reserveAutoInc(db_, table_, count);
        // Reserving 3 from 8 leaves 10 here. Outside a transaction it stays 0, so the next call
        // reads the counter again, as another writer may have moved it.
        last_ = db_.transactionDepth() > 0 ? first + count - 1 : 0;
        return first;
    }
    if (count < 1)
        throw Error(code::invalidUse, QStringLiteral("自动编号数目无效: %1").arg(count));
    // reserveAutoInc() left the counter stored.
    writeCounter(db_, counted(table_), last_ + count, true);
    const qint64 first = last_ + 1;
    // Raised only after the write succeeded, so a failed write does not use up numbers.
    last_ += count;
    return first;
}

qint64 lastAutoInc(Database &db, const QString &table)
{
    const TableDef &t = counted(table);
    db.ensureAutoIncTable();
    const std::optional<qint64> stored = storedCounter(db, t);
    return stored ? *stored : highestHeld(db, t);
}

void setLastAutoInc(Database &db, const QString &table, qint64 value)
{
    const TableDef &t = counted(table);
    db.ensureAutoIncTable();
    // The value is stored as given, without comparing it to the old one; a caller that must not
    // lower the counter checks that itself.
    writeCounter(db, t, value, storedCounter(db, t).has_value());
}

} // namespace store
