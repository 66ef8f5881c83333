/*
 * Reads a SQLite file through its own read-only connection and hands rows out as lists of
 * QVariant. Calls run open(), beginRead(), which fixes the moment that reads see, then
 * forEachRow() or columnNames(), and last close(), which the destructor and a second open() also
 * run. Each query lives in a local Statement that is finalized when its scope ends, also by an
 * exception. Engine errors after opening go through fail(), which turns the connection's latest
 * error into a store::Error.
 */
#include "store/ReadOnlyFile.h"

#include "store/Error.h"

#include <QFile>

#include <sqlite3.h>

namespace store {

namespace {

    // Owns one prepared statement for a scope. A failed prepare is kept in rc_ instead of thrown,
    // so callers test prepared() before they step; finalizing the null statement it leaves is
    // harmless.
    class Statement
    {
    public:
        Statement(sqlite3 *db, const QString &sql)
        {
            const QByteArray utf8 = sql.toUtf8();
            rc_ = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st_, nullptr);
        }
        ~Statement() { sqlite3_finalize(st_); }
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;

        int prepared() const { return rc_; }
        void bind(int index, const QString &value)
        {
            const QByteArray u = value.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `u` is gone
            // when this returns, before the first step.
            sqlite3_bind_text(st_, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        // SQLITE_ROW, SQLITE_DONE or an error code.
        int step() { return sqlite3_step(st_); }
        int columns() const { return sqlite3_column_count(st_); }
        QString name(int i) const { return QString::fromUtf8(sqlite3_column_name(st_, i)); }
        QVariant value(int i) const
        {
            // SQLite types each value, not the column, so one column may give a qint64 in one row
            // and a QString in the next. NULL becomes an invalid QVariant.
            switch (sqlite3_column_type(st_, i)) {
            case SQLITE_INTEGER:
                return QVariant(qint64(sqlite3_column_int64(st_, i)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(st_, i));
            case SQLITE_TEXT:
                return QVariant(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st_, i)),
                        sqlite3_column_bytes(st_, i)));
            case SQLITE_BLOB:
                return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st_, i)),
                    sqlite3_column_bytes(st_, i)));
            default:
                return {};
            }
        }

    private:
        sqlite3_stmt *st_ = nullptr;
        int rc_;
    };

} // namespace

ReadOnlyFile::~ReadOnlyFile()
{
    close();
}

void ReadOnlyFile::open(const QString &path, int busyTimeoutMs)
{
    close();
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString why
            = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        // A failed open can still leave a handle, which has to be closed, but only after its
        // message has been copied into `why`.
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(code::damagedTable, why);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

void ReadOnlyFile::beginRead()
{
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sqlite3_extended_errcode(db_));
    // A plain BEGIN takes no lock and fixes no snapshot; the first read does. This count is that
    // read, and the transaction stays open after the probe is finalized.
    Statement probe(db_, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const int step = probe.prepared() == SQLITE_OK ? probe.step() : probe.prepared();
    if (step != SQLITE_ROW)
        fail(sqlite3_extended_errcode(db_));
}

void ReadOnlyFile::close() noexcept
{
    if (!db_)
        return;
    // A read transaction has nothing to undo; ending it lets the file go.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void ReadOnlyFile::forEachRow(const QString &sql, const QStringList &binds,
    const std::function<void(const QVariantList &)> &fn)
{
    if (!db_)
        throw Error(code::invalidUse, QStringLiteral("文件没有打开"));
    Statement rows(db_, sql);
    if (rows.prepared() != SQLITE_OK)
        fail(sqlite3_extended_errcode(db_));
    // SQLite numbers parameters from 1, so binds[0] goes to the first '?'. A parameter left
    // without a bind reads as NULL.
    for (int i = 0; i < binds.size(); ++i)
        rows.bind(i + 1, binds[i]);
    QVariantList row;
    for (;;) {
        const int rc = rows.step();
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            fail(sqlite3_extended_errcode(db_));
        // The same list is refilled for each row, so `fn` must copy what it wants to keep past its
        // call.
        row.clear();
        for (int i = 0; i < rows.columns(); ++i)
            row.append(rows.value(i));
        fn(row);
    }
}

QStringList ReadOnlyFile::columnNames(const QString &sql)
{
    if (!db_)
        throw Error(code::invalidUse, QStringLiteral("文件没有打开"));
    // Preparing is enough to know the result columns, so the statement is never stepped.
    Statement columns(db_, sql);
    if (columns.prepared() != SQLITE_OK)
        fail(sqlite3_extended_errcode(db_));
    QStringList names;
    for (int i = 0; i < columns.columns(); ++i)
        names.append(columns.name(i));
    return names;
}

[[noreturn]] void ReadOnlyFile::fail(int rc) const
{
    const QString why
        = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and
    // 517 & 0xff is 5, SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw Error(code::damagedTable, why);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Error(code::lockFailed, why);
    default:
        throw Error(code::engine, why);
    }
}

} // namespace store
