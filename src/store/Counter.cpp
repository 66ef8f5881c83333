#include "store/Counter.h"

#include "store/Error.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "store/Transaction.h"

#include <QHash>

#include <mutex>

namespace store {

namespace {

    // The texts of one counter field's statements.
    struct CounterSql
    {
        QString table; // as the schema spells it
        QString select;
        QString insert;
        QString update;
    };

    // A counter is taken for every new document, row by row in a generated
    // company: the texts are made once per field rather than at each take.
    CounterSql counterSql(const QString &table, const QString &field)
    {
        static std::mutex guard;
        static QHash<QString, CounterSql> made;
        const QString key = table + QLatin1Char('\n') + field;
        {
            const std::lock_guard<std::mutex> lock(guard);
            if (const auto it = made.constFind(key); it != made.constEnd())
                return *it;
        }
        const TableDef &t = Schema::company().tableOrThrow(table);
        const FieldDef *f = t.field(field);
        if (!f)
            throw Error(
                code::unknownName, QStringLiteral("表 '%1' 没有字段 '%2'").arg(t.name, field));
        const QString qt = sql::quote(t.name);
        const QString qf = sql::quote(f->name);
        CounterSql texts { t.name, QStringLiteral("SELECT rowid, %1 FROM %2 LIMIT 1").arg(qf, qt),
            QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qt),
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(qt, qf) };
        const std::lock_guard<std::mutex> lock(guard);
        made.insert(key, texts);
        return texts;
    }

    qint64 take(Database &db, const QString &table, const QString &field, const NumberRule *rule)
    {
        const CounterSql texts = counterSql(table, field);

        // A posting run that holds the counter table locked keeps the takes of
        // other copies waiting, as an exclusive open of the table did.
        db.checkWritable(texts.table);
        Transaction tx(db);
        qint64 rowid = 0;
        qint64 value = 0;
        {
            Statement st = db.prepare(texts.select);
            if (st.step()) {
                rowid = st.columnInt64(0);
                value = st.columnInt64(1); // null reads as 0
            }
        }
        if (rowid == 0) {
            Statement ins = db.prepare(texts.insert);
            ins.run();
            rowid = db.lastInsertRowid();
        }
        if (rule && (value < rule->floor || value > rule->ceiling))
            value = rule->restart;
        Statement up = db.prepare(texts.update);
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
