#include "core/CompanyTable.h"

#include "store/Error.h"
#include "store/Transaction.h"
#include "ui/Errors.h"

#include <QStringList>

namespace core {

namespace {

    QString quoted(QString name)
    {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
    }

    const QString companyTable = QStringLiteral("Company");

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
    QString createTable;
    QStringList createIndexes;
    QString name = table;
    {
        store::Statement st
            = db.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                        "WHERE tbl_name = ? COLLATE NOCASE ORDER BY rowid"));
        st.bind(1, table);
        while (st.step()) {
            const QString type = st.column(0).toString();
            if (type == QLatin1String("table")) {
                name = st.column(1).toString();
                createTable = st.column(2).toString();
            } else if (type == QLatin1String("index") && !st.columnIsNull(2)) {
                // Indexes made by the table's own constraints have no text; they come back
                // with the table.
                createIndexes.append(st.column(2).toString());
            }
        }
    }
    if (createTable.isEmpty())
        throw store::Error(store::code::notFound, QStringLiteral("表 '%1' 不存在").arg(table));

    // Keep what can still be read: rows up to the first damaged page.
    QStringList columns;
    QList<QVariantList> rows;
    try {
        store::Statement st = db.prepare(QStringLiteral("SELECT * FROM %1").arg(quoted(name)));
        for (int i = 0; i < st.columnCount(); ++i)
            columns.append(quoted(st.columnName(i)));
        while (st.step()) {
            QVariantList row;
            for (int i = 0; i < st.columnCount(); ++i)
                row.append(st.column(i));
            rows.append(row);
        }
    } catch (const store::Error &) { }

    // The damaged tree cannot be dropped (dropping walks its pages), so its entries are taken
    // out of the schema; the pages they held are reclaimed by the VACUUM below.
    db.execScript(QStringLiteral("PRAGMA writable_schema=ON"));
    try {
        store::Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE"),
            { name });
        tx.commit();
    } catch (...) {
        db.execScript(QStringLiteral("PRAGMA writable_schema=RESET"));
        throw;
    }
    db.execScript(QStringLiteral("PRAGMA writable_schema=RESET"));

    {
        store::Transaction tx(db);
        db.execScript(createTable);
        for (const QString &sql : std::as_const(createIndexes))
            db.execScript(sql);
        if (!columns.isEmpty() && !rows.isEmpty()) {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks.append(QStringLiteral("?"));
            const QString insert = QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                       .arg(quoted(name), columns.join(u','), marks.join(u','));
            for (const QVariantList &row : std::as_const(rows))
                db.exec(insert, row);
        }
        tx.commit();
    }
    try {
        db.execScript(QStringLiteral("VACUUM"));
    } catch (const store::Error &) {
        // Another copy reading the company keeps VACUUM out; the orphaned pages only cost space.
    }
}

} // namespace core
