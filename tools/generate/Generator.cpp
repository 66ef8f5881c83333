/*
 * Collects the registered generators and gives them a fast way to write rows. Registration objects
 * fill a shared list while static objects are constructed, and generators() returns a sorted copy
 * of it. RowWriter checks its fields against the schema, builds one INSERT and passes converted
 * rows to RepeatedStatement, which keeps a prepared statement on SQLite and prepares one per run
 * on a server.
 */
#include "generate/Generator.h"

#include "store/Error.h"
#include "store/Values.h"

#include <algorithm>
#include <sqlite3.h>

namespace generate {

namespace {

    QList<Generator> &registry()
    {
        // Built on first use, so a Registration in another source file can append to it whatever
        // order the static objects are constructed in.
        static QList<Generator> list;
        return list;
    }

} // namespace

Registration::Registration(const QString &name, int order, std::function<int(Context &)> run)
{
    registry().append(Generator { name, order, std::move(run) });
}

QList<Generator> generators()
{
    QList<Generator> list = registry();
    // Stable, so generators with equal order keep the sequence in which they registered.
    std::stable_sort(list.begin(), list.end(),
        [](const Generator &a, const Generator &b) { return a.order < b.order; });
    return list;
}

RepeatedStatement::RepeatedStatement(store::Database &db, QString sql)
    : db_(db)
    , sql_(std::move(sql))
{
    // An empty kept_ is what tells run() to take the server path.
    if (!db_.isServer())
        kept_.emplace(db_.prepare(sql_));
}

int RepeatedStatement::run(const QVariantList &values)
{
    if (!kept_) {
        store::Statement st = db_.prepare(sql_);
        st.bindAll(values);
        st.run();
        return db_.changedRows();
    }
    sqlite3_stmt *handle = kept_->handle();
    try {
        kept_->bindAll(values);
        kept_->run();
    } catch (...) {
        // Resets after a failure too, so the kept statement can be bound again if the caller
        // carries on after the exception.
        sqlite3_reset(handle);
        throw;
    }
    // Reset at once: a statement left stepped keeps its bindings locked.
    sqlite3_reset(handle);
    return db_.changedRows();
}

RowWriter::RowWriter(store::Database &db, const QString &table, const QStringList &fields)
{
    const store::TableDef &def = store::Schema::company().tableOrThrow(table);
    QStringList marks;
    for (const QString &name : fields) {
        const store::FieldDef *f = def.field(name);
        // A misspelt field fails when the writer is constructed, before it has added a row.
        if (!f)
            throw store::Error(store::code::unknownName,
                QStringLiteral("表 '%1' 没有字段 '%2'").arg(def.name, name));
        fields_.push_back(f);
        marks.append(QStringLiteral("?"));
    }
    insert_.emplace(db,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(def.name, fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    stored_.resize(qsizetype(fields_.size()));
}

void RowWriter::add(const QVariantList &values)
{
    // value() yields an invalid QVariant past the end of the list, so a short row doesn't read out
    // of bounds; surplus values are ignored.
    for (size_t i = 0; i < fields_.size(); ++i)
        stored_[qsizetype(i)] = store::toStorage(*fields_[i], values.value(qsizetype(i)));
    insert_->run(stored_);
}

QVariant firstValue(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    // A null result can mean either no row or a null in the first column.
    return st.step() ? st.column(0) : QVariant();
}

QList<int> integers(store::Database &db, const QString &sql)
{
    QList<int> out;
    store::Statement st = db.prepare(sql);
    while (st.step())
        out.append(int(st.columnInt64(0)));
    return out;
}

} // namespace generate
