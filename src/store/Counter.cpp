#include "store/Counter.h"

#include "store/Error.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "store/Transaction.h"

namespace store {

namespace {

    qint64 take(Database &db, const QString &table, const QString &field, const NumberRule *rule)
    {
        const TableDef &t = Schema::company().tableOrThrow(table);
        const FieldDef *f = t.field(field);
        if (!f)
            throw Error(
                code::unknownName, QStringLiteral("表 '%1' 没有字段 '%2'").arg(t.name, field));
        const QString qt = sql::quote(t.name);
        const QString qf = sql::quote(f->name);

        // A posting run that holds the counter table locked keeps the takes of
        // other copies waiting, as an exclusive open of the table did.
        db.checkWritable(t.name);
        Transaction tx(db);
        qint64 rowid = 0;
        qint64 value = 0;
        {
            Statement st
                = db.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 LIMIT 1").arg(qf, qt));
            if (st.step()) {
                rowid = st.columnInt64(0);
                value = st.columnInt64(1); // null reads as 0
            }
        }
        if (rowid == 0) {
            Statement ins = db.prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qt));
            ins.run();
            rowid = db.lastInsertRowid();
        }
        if (rule && (value < rule->floor || value > rule->ceiling))
            value = rule->restart;
        Statement up
            = db.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(qt, qf));
        up.bind(1, QVariant(value + 1));
        up.bind(2, QVariant(rowid));
        up.run();
        tx.commit();
        return value;
    }

} // namespace

qint64 takeCounter(Database &db, const QString &table, const QString &field)
{
    return take(db, table, field, nullptr);
}

qint64 takeNumber(Database &db, const QString &table, const QString &field, const NumberRule &rule)
{
    return take(db, table, field, &rule);
}

} // namespace store
