#include "core/CompanyTable.h"

#include "store/Error.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "store/Transaction.h"
#include "ui/Errors.h"

#include <QStringList>

#include <functional>

namespace core {

namespace {

    QString quoted(QString name)
    {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
    }

    const QString companyTable = QStringLiteral("Company");

    std::function<void(const QString &)> &stepHook()
    {
        static std::function<void(const QString &)> hook;
        return hook;
    }

    void repairStep(const QString &step)
    {
        if (stepHook())
            stepHook()(step);
    }

} // namespace

CompanyTable::CompanyTable(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("tblCompany"));
}

void CompanyTable::open(const QString &dir)
{
    close();
    dir_ = dir;
    db_ = store::Database::open(dir);
    readRow();
    open_ = true;
    // Whatever this program writes to the company (the company settings window, the wizard)
    // shows at once in every reader of the row.
    watch_ = connect(db_.get(), &store::Database::tablesChanged, this,
        [this] { ui::guarded([this] { refresh(); }); });
    emit changed();
}

void CompanyTable::close()
{
    disconnect(watch_);
    const bool had = open_ || !row_.isEmpty();
    open_ = false;
    row_.clear();
    db_.reset();
    if (had)
        emit changed();
}

void CompanyTable::refresh()
{
    if (!open_)
        return;
    readRow();
    emit changed();
}

void CompanyTable::readRow()
{
    row_.clear();
    // A company whose settings table has gone missing is damaged like one whose table cannot be
    // read, and gets the same repair.
    if (!db_->tableExists(companyTable))
        throw store::Error(store::code::damagedTable,
            QStringLiteral("表 '%1' 不存在, 帐套已损坏").arg(companyTable));
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT * FROM \"Company\" ORDER BY \"CompanyNo\" LIMIT 1"));
    if (!st.step())
        return;
    QHash<QString, QVariant> row;
    for (int i = 0; i < st.columnCount(); ++i)
        row.insert(st.columnName(i).toLower(), st.column(i));
    row_ = std::move(row);
}

void CompanyTable::repair()
{
    const QString dir = dir_;
    close();
    dir_ = dir;
    db_ = store::Database::open(dir);
    repairTable(*db_, companyTable);
    // Held across the reopen, so the connection the repair worked on is the one reused.
    const store::DatabasePtr keep = db_;
    open(dir);
}

QVariant CompanyTable::value(const QString &field) const
{
    return row_.value(field.toLower());
}

QString CompanyTable::companyName() const
{
    return value(QStringLiteral("CompanyName")).toString();
}

void repairTable(store::Database &db, const QString &table)
{
    const store::TableDef *known = store::Schema::company().table(table);
    if (!known)
        throw store::Error(store::code::notFound, QStringLiteral("表 '%1' 不存在").arg(table));
    const store::TableDef &def = *known;
    store::TableDef fresh = def;
    fresh.name = QStringLiteral("_repair_") + def.name;
    const bool present = db.tableExists(def.name);

    // Keep what can still be read: rows up to the first damaged page.
    QStringList columns;
    QList<QVariantList> rows;
    if (present) {
        try {
            store::Statement st
                = db.prepare(QStringLiteral("SELECT * FROM %1").arg(quoted(def.name)));
            QList<int> positions;
            for (int i = 0; i < st.columnCount(); ++i) {
                if (def.field(st.columnName(i))) {
                    columns.append(st.columnName(i));
                    positions.append(i);
                }
            }
            while (st.step()) {
                QVariantList row;
                for (const int i : std::as_const(positions))
                    row.append(st.column(i));
                rows.append(row);
            }
        } catch (const store::Error &) { }
    }
    repairStep(QStringLiteral("read"));

    // One transaction, so a kill at any point leaves the table as it was or repaired, never
    // gone. The new table is made under a name of its own and filled; then the schema entries
    // are edited by hand: the damaged tree cannot be dropped (dropping walks its pages), so its
    // entries are taken out and the new table and its indexes take over their names. The pages
    // of the damaged copy are reclaimed by the VACUUM below.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(fresh.name)));
    const auto makeFresh = [&] {
        db.execScript(store::sql::createTable(fresh, db.dialect()));
        for (const QString &sql : store::sql::createIndexes(fresh, db.dialect()))
            db.execScript(sql);
        if (!columns.isEmpty() && !rows.isEmpty()) {
            QStringList quotedColumns;
            for (const QString &c : std::as_const(columns))
                quotedColumns.append(quoted(c));
            const QString insert
                = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
                      .arg(quoted(fresh.name), quotedColumns.join(u','),
                          QStringList(columns.size(), QStringLiteral("?")).join(u','));
            for (const QVariantList &row : std::as_const(rows))
                db.exec(insert, row);
        }
        repairStep(QStringLiteral("filled"));
    };
    if (db.isServer()) {
        // The server changes tables inside a transaction like rows and never leaves a damaged
        // tree to step around: the old table is dropped and the new one takes its names.
        store::Transaction tx(db);
        makeFresh();
        db.execScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(def.name)));
        repairStep(QStringLiteral("removed"));
        db.execScript(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                          .arg(quoted(fresh.name), quoted(def.name)));
        for (const store::IndexDef &ix : def.indexes) {
            db.execScript(
                QStringLiteral("ALTER INDEX %1 RENAME TO %2")
                    .arg(quoted(fresh.name + u'$' + ix.name), quoted(def.name + u'$' + ix.name)));
        }
        repairStep(QStringLiteral("renamed"));
        tx.commit();
        repairStep(QStringLiteral("committed"));
        return;
    }
    {
        store::Transaction tx(db);
        makeFresh();
        db.execScript(QStringLiteral("PRAGMA writable_schema=ON"));
        try {
            db.exec(QStringLiteral("DELETE FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE"),
                { def.name });
            repairStep(QStringLiteral("removed"));
            db.exec(QStringLiteral("UPDATE sqlite_master SET name = ?, tbl_name = ?, sql = ? "
                                   "WHERE name = ?"),
                { def.name, def.name, store::sql::createTable(def), fresh.name });
            const QStringList indexSql = store::sql::createIndexes(def);
            for (qsizetype i = 0; i < def.indexes.size(); ++i) {
                const store::IndexDef &ix = def.indexes[i];
                db.exec(QStringLiteral("UPDATE sqlite_master SET name = ?, tbl_name = ?, sql = ? "
                                       "WHERE name = ?"),
                    { def.name + u'$' + ix.name, def.name, indexSql.value(i),
                        fresh.name + u'$' + ix.name });
            }
            repairStep(QStringLiteral("renamed"));
            tx.commit();
        } catch (...) {
            db.execScript(QStringLiteral("PRAGMA writable_schema=RESET"));
            throw;
        }
    }
    // Makes the connection read the edited schema again.
    db.execScript(QStringLiteral("PRAGMA writable_schema=RESET"));
    repairStep(QStringLiteral("committed"));
    try {
        db.execScript(QStringLiteral("VACUUM"));
    } catch (const store::Error &) {
        // Another copy reading the company keeps VACUUM out; the orphaned pages only cost space.
    }
}

void setRepairStepHook(std::function<void(const QString &step)> hook)
{
    stepHook() = std::move(hook);
}

} // namespace core
