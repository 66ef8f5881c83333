/*
 * Builds a SQLite company file for tests by composing SQL text and running it at once. db() opens
 * the connection on first use, and sql(), row() and damage() go through it, so a call after
 * close() reopens the same file. Layouts come from store::Schema, cut down or extended per call,
 * and table() and drop() both end in sql(). The order of calls matters: a table must exist before
 * row() fills it, and allTables() replaces layouts and rows given earlier to the tables it covers.
 */
#include "OldCompanyBuilder.h"

#include "shell/ImportRules.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {

namespace {

    // Doubles inner quotes as SQL requires, so a"b becomes "a""b". The name is taken by value
    // because replace() edits it in place.
    QString quote(QString name)
    {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
    }

    QString columnType(store::FieldType type)
    {
        switch (type) {
        case store::FieldType::Float:
            return QStringLiteral("REAL");
        case store::FieldType::Text:
        case store::FieldType::Memo:
        case store::FieldType::Date:
            return QStringLiteral("TEXT");
        default:
            return QStringLiteral("INTEGER");
        }
    }

    // SQLITE_DONE and SQLITE_ROW are how sqlite3_step() reports success, so they pass as SQLITE_OK
    // does.
    void check(sqlite3 *db, int rc, const QString &what)
    {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
            throw std::runtime_error(QStringLiteral("%1: %2")
                                         .arg(what, QString::fromUtf8(sqlite3_errmsg(db)))
                                         .toStdString());
        }
    }

} // namespace

OldCompanyBuilder::OldCompanyBuilder(QString dir)
    : dir_(std::move(dir))
{
    // SQLite creates a missing file but not a missing directory, so the path has to exist before
    // db() runs.
    QDir().mkpath(dir_);
    db();
}

OldCompanyBuilder::~OldCompanyBuilder()
{
    close();
}

QString OldCompanyBuilder::file() const
{
    return QDir(dir_).filePath(QStringLiteral("company.DAT"));
}

sqlite3 *OldCompanyBuilder::db()
{
    if (!db_) {
        check(db_,
            sqlite3_open_v2(QFile::encodeName(file()).constData(), &db_,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            file());
    }
    return db_;
}

void OldCompanyBuilder::close()
{
    if (db_)
        sqlite3_close(db_);
    // Makes a second close() harmless, as when the destructor follows damage(), and lets db() open
    // the file anew.
    db_ = nullptr;
}

OldCompanyBuilder &OldCompanyBuilder::sql(const QString &statement)
{
    check(db(), sqlite3_exec(db(), statement.toUtf8().constData(), nullptr, nullptr, nullptr),
        statement);
    return *this;
}

OldCompanyBuilder &OldCompanyBuilder::drop(const QString &table)
{
    return sql(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quote(table)));
}

OldCompanyBuilder &OldCompanyBuilder::table(
    const QString &name, const QStringList &without, const QStringList &extra)
{
    const store::TableDef &def = store::Schema::company().tableOrThrow(name);
    QStringList columns;
    // Only names and column types are taken from the schema; keys and other constraints are not
    // carried over.
    for (const store::FieldDef &f : def.fields) {
        if (!without.contains(f.name, Qt::CaseInsensitive))
            columns << quote(f.name) + QLatin1Char(' ') + columnType(f.type);
    }
    // These go in unquoted, because each entry holds a name and its type.
    columns << extra;
    drop(def.name);
    return sql(QStringLiteral("CREATE TABLE %1 (%2)").arg(quote(def.name), columns.join(", ")));
}

OldCompanyBuilder &OldCompanyBuilder::allTables()
{
    for (const QString &t : shell::importRefillOrder())
        table(t);
    return *this;
}

OldCompanyBuilder &OldCompanyBuilder::row(const QString &table, const QVariantMap &values)
{
    QStringList names;
    QStringList marks;
    // The map iterates in key order here and in the binding loop below, which is what keeps each
    // mark matched to its column.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << quote(it.key());
        marks << QStringLiteral("?");
    }
    const QByteArray text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quote(table), names.join(", "), marks.join(", "))
                                .toUtf8();
    sqlite3_stmt *st = nullptr;
    check(db(), sqlite3_prepare_v2(db(), text.constData(), -1, &st, nullptr), text);
    int i = 1;
    for (const QVariant &v : values) {
        if (v.isNull()) {
            sqlite3_bind_null(st, i);
        } else if (v.metaType().id() == QMetaType::Double) {
            sqlite3_bind_double(st, i, v.toDouble());
        } else if (v.metaType().id() == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since `u` is gone before the statement
            // is stepped.
            sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, i, v.toLongLong());
        }
        ++i;
    }
    const int rc = sqlite3_step(st);
    // Finalized before the check, so that a throw leaves no open statement to block
    // sqlite3_close().
    sqlite3_finalize(st);
    check(db(), rc, text);
    return *this;
}

void OldCompanyBuilder::damage(const QString &table)
{
    qint64 root = 0;
    qint64 pageSize = 0;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db(),
            "SELECT rootpage, (SELECT page_size FROM pragma_page_size()) FROM "
            "sqlite_master WHERE type = 'table' AND name = ?",
            -1, &st, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            root = sqlite3_column_int64(st, 0);
            pageSize = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
    }
    close();
    // Page 1 holds the file header and the schema, so a table's root is at least 2; 0 means the
    // name was not found.
    ASSERT_GT(root, 1) << "no table " << table.toStdString();
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Pages count from 1: root 5 with pages of 4096 bytes starts at offset 16384.
    f.seek((root - 1) * pageSize);
    f.write(QByteArray(int(pageSize), '\xA5'));
}

} // namespace testsupport
