#include "store/AutoInc.h"

#include "store/Error.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "store/Transaction.h"

#include <optional>

namespace store {

namespace {

    struct Counted
    {
        QString table;
        QString column; // the AutoInc field, quoted
    };

    Counted counted(const QString &table)
    {
        const TableDef &t = Schema::company().tableOrThrow(table);
        if (t.autoIncField() < 0)
            throw Error(code::invalidUse, QStringLiteral("表 '%1' 没有自动编号字段").arg(t.name));
        return { t.name, sql::quote(t.fields[t.autoIncField()].name) };
    }

    QString counterTable()
    {
        return sql::quote(QLatin1String(sql::autoIncTable));
    }

    qint64 highestHeld(Database &db, const Counted &c)
    {
        Statement st = db.prepare(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                      .arg(c.column, sql::quote(c.table)));
        st.step();
        return st.columnInt64(0);
    }

    void writeCounter(Database &db, const QString &table, qint64 value)
    {
        Statement st
            = db.prepare(QStringLiteral("INSERT INTO %1 (TableName, LastValue) VALUES (?, ?)"
                                        " ON CONFLICT (TableName) DO UPDATE"
                                        " SET LastValue = excluded.LastValue")
                             .arg(counterTable()));
        st.bind(1, table);
        st.bind(2, value);
        st.run();
    }

} // namespace

qint64 reserveAutoInc(Database &db, const QString &table, int count)
{
    const Counted c = counted(table);
    if (count < 1)
        throw Error(code::invalidUse, QStringLiteral("自动编号数目无效: %1").arg(count));
    db.ensureAutoIncTable();
    // The counter and the rows go together; inside a transaction a savepoint
    // would cost a journal of its own for what is one statement.
    std::optional<Transaction> own;
    if (db.transactionDepth() == 0)
        own.emplace(db);
    qint64 first = 0;
    bool found = false;
    {
        Statement up = db.prepare(
            QStringLiteral("UPDATE %1 SET LastValue = LastValue + ? WHERE TableName = ?"
                           " RETURNING LastValue")
                .arg(counterTable()));
        up.bind(1, count);
        up.bind(2, c.table);
        if (up.step()) {
            first = up.columnInt64(0) - count + 1;
            found = true;
            up.run();
        }
    }
    if (!found) {
        const qint64 highest = highestHeld(db, c);
        writeCounter(db, c.table, highest + count);
        first = highest + 1;
    }
    if (own)
        own->commit();
    return first;
}

qint64 lastAutoInc(Database &db, const QString &table)
{
    const Counted c = counted(table);
    db.ensureAutoIncTable();
    {
        Statement st = db.prepare(
            QStringLiteral("SELECT LastValue FROM %1 WHERE TableName = ?").arg(counterTable()));
        st.bind(1, c.table);
        if (st.step())
            return st.columnInt64(0);
    }
    return highestHeld(db, c);
}

void setLastAutoInc(Database &db, const QString &table, qint64 value)
{
    const Counted c = counted(table);
    db.ensureAutoIncTable();
    writeCounter(db, c.table, value);
}

} // namespace store
