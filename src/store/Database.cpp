#include "store/Database.h"

#include "store/Error.h"
#include "store/Schema.h"
#include "store/Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace store {

namespace {

QHash<QString, std::weak_ptr<Database>> &registry()
{
    static QHash<QString, std::weak_ptr<Database>> map;
    return map;
}

QString registryKey(const QString &dir)
{
    const QFileInfo info(dir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

std::string lowerKey(const char *name)
{
    std::string s(name);
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return s;
}

// Byte of the lock file that stands for `table`: 0 is the company in use,
// 1 + the table's place in the creation order for each table.
int lockByte(const QString &table)
{
    const QString base = Schema::baseName(table);
    const QStringList &order = Schema::creationOrder();
    for (int i = 0; i < order.size(); ++i) {
        if (order[i].compare(base, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    throw Error(code::notFound, QStringLiteral("表 '%1' 不存在").arg(table));
}

bool ofdLock(int fd, short type, int byte)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

} // namespace

// Statement ------------------------------------------------------------------

Statement::Statement(Database *db, sqlite3_stmt *stmt, QString sql)
    : db_(db), stmt_(stmt), sql_(std::move(sql))
{ }

Statement::Statement(Statement &&other) noexcept
    : db_(other.db_), stmt_(other.stmt_), sql_(std::move(other.sql_))
{
    other.stmt_ = nullptr;
}

Statement::~Statement()
{
    if (stmt_)
        db_->release(stmt_, sql_);
}

void Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt_, index, qint64(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob(stmt_, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray u = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        db_->fail(rc, sql_);
}

void Statement::bindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::bindNamed(const QString &name, const QVariant &value)
{
    const QByteArray key = (QLatin1Char(':') + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(stmt_, key.constData());
    if (index == 0)
        return false;
    bind(index, value);
    return true;
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(stmt_);
}

QString Statement::parameterName(int index) const
{
    return QString::fromUtf8(sqlite3_bind_parameter_name(stmt_, index));
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int ext = sqlite3_extended_errcode(db_->handle());
    sqlite3_reset(stmt_);
    db_->fail(ext ? ext : rc);
}

void Statement::run()
{
    while (step()) { }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QVariant Statement::column(int index) const
{
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, index));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt_, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, index)));
    }
    default:
        return {};
    }
}

qint64 Statement::columnInt64(int index) const
{
    return sqlite3_column_int64(stmt_, index);
}

bool Statement::columnIsNull(int index) const
{
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, index));
}

QString Statement::columnTable(int index) const
{
    return QString::fromUtf8(sqlite3_column_table_name(stmt_, index));
}

QString Statement::columnOrigin(int index) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(stmt_, index));
}

bool Statement::isReadOnly() const
{
    return sqlite3_stmt_readonly(stmt_) != 0;
}

// Database -------------------------------------------------------------------

Database::Database(QString dir, QString path) : dir_(std::move(dir)), path_(std::move(path)) { }

Database::~Database()
{
    for (auto &list : cache_) {
        for (sqlite3_stmt *st : list)
            sqlite3_finalize(st);
    }
    if (db_)
        sqlite3_close_v2(db_);
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QString Database::companyFile(const QString &dir)
{
    const QDir d(dir);
    if (!d.exists())
        return {};
    const QStringList files = d.entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : files) {
        if (f.compare(QLatin1String(fileName), Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    }
    return {};
}

DatabasePtr Database::open(const QString &dir)
{
    const QString key = registryKey(dir);
    if (DatabasePtr db = registry().value(key).lock())
        return db;
    const QString file = companyFile(dir);
    if (file.isEmpty())
        throw Error(code::notFound, QStringLiteral("目录 '%1' 中没有帐套 (company.DAT)").arg(dir));
    DatabasePtr db(new Database(key, file));
    db->openConnection(false);
    registry().insert(key, db);
    return db;
}

DatabasePtr Database::openOrCreate(const QString &dir, bool *created)
{
    if (created)
        *created = false;
    const QString key = registryKey(dir);
    if (DatabasePtr db = registry().value(key).lock())
        return db;
    if (!QDir(dir).exists())
        throw Error(code::notFound, QStringLiteral("目录 '%1' 不存在").arg(dir));
    QString file = companyFile(dir);
    const bool create = file.isEmpty();
    if (create)
        file = QDir(key).filePath(QLatin1String(fileName));
    DatabasePtr db(new Database(key, file));
    db->openConnection(create);
    registry().insert(key, db);
    if (created)
        *created = create;
    return db;
}

void Database::openConnection(bool create)
{
    const int flags =
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, path_);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeout_);
    // The first read tells a database from any other file.
    execScript(QStringLiteral("PRAGMA foreign_keys=OFF; PRAGMA synchronous=NORMAL;"
                              "PRAGMA temp_store=FILE; PRAGMA cache_size=-8000;"
                              "SELECT count(*) FROM sqlite_master;"));
    {
        Statement st = prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
        st.step();
    }
    sqlite3_update_hook(db_, &Database::updateHook, this);

    const QString lockPath = QDir(dir_).filePath(QStringLiteral("company.LCK"));
    lockFd_ = ::open(lockPath.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ >= 0)
        ofdLock(lockFd_, F_RDLCK, 0);
}

[[noreturn]] void Database::fail(int rc, const QString &context) const
{
    const QString engineText =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Error(code::lockFailed,
                    QStringLiteral("无法锁定帐套数据库: 另一任务正在更新 (%1)").arg(engineText));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw Error(code::damagedTable,
                    QStringLiteral("帐套文件 '%1' 已损坏: %2").arg(path_, engineText));
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            throw Error(code::keyViolation, QStringLiteral("键值重复: %1").arg(engineText));
        if (rc == SQLITE_CONSTRAINT_NOTNULL)
            throw Error(code::requiredField, engineText);
        break;
    default:
        break;
    }
    if (context.isEmpty())
        throw Error(code::engine, engineText);
    throw Error(code::engine, QStringLiteral("%1 (%2)").arg(engineText, context));
}

Statement Database::prepare(const QString &sql)
{
    auto it = cache_.find(sql);
    if (it != cache_.end() && !it->empty()) {
        sqlite3_stmt *st = it->back();
        it->pop_back();
        --cached_;
        return Statement(this, st, sql);
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &st, &tail);
    if (rc != SQLITE_OK)
        fail(sqlite3_extended_errcode(db_), sql);
    if (!st)
        throw Error(code::engine, QStringLiteral("空的 SQL 语句"));
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(st);
        throw Error(code::engine, QStringLiteral("只能执行一条 SQL 语句: %1").arg(sql));
    }
    return Statement(this, st, sql);
}

void Database::release(sqlite3_stmt *stmt, const QString &sql)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Keep the cache bounded; queries built from user choices vary.
    if (cached_ >= 400) {
        for (auto &list : cache_) {
            for (sqlite3_stmt *st : list)
                sqlite3_finalize(st);
        }
        cache_.clear();
        cached_ = 0;
    }
    cache_[sql].push_back(stmt);
    ++cached_;
}

int Database::exec(const QString &sql, const QVariantList &binds)
{
    Statement st = prepare(sql);
    st.bindAll(binds);
    st.run();
    const int n = sqlite3_changes(db_);
    // Writes through plain SQL may touch any table (and a DELETE without
    // WHERE reports no row), so every cache is stale.
    if (!st.isReadOnly())
        bumpEpoch();
    return n;
}

void Database::execScript(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (message)
        sqlite3_free(message);
    if (rc != SQLITE_OK)
        fail(sqlite3_extended_errcode(db_), sql.left(200));
}

bool Database::tableExists(const QString &table)
{
    Statement st = prepare(QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    st.bind(1, Schema::baseName(table));
    return st.step();
}

void Database::ensureAutoIncTable()
{
    if (autoIncReady_)
        return;
    execScript(sql::createAutoIncTable());
    autoIncReady_ = true;
}

qint64 Database::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(db_);
}

void Database::setBusyTimeout(int ms)
{
    busyTimeout_ = ms;
    sqlite3_busy_timeout(db_, ms);
}

const quint64 *Database::versionSlot(const QString &table)
{
    return &versions_[lowerKey(Schema::baseName(table).toUtf8().constData())];
}

quint64 Database::tableVersion(const QString &table)
{
    return *versionSlot(table) + epoch_;
}

void Database::updateHook(void *self, int, const char *db, const char *table, qint64)
{
    if (std::strcmp(db, "main") == 0)
        static_cast<Database *>(self)->noteWrite(table);
}

void Database::noteWrite(const char *table)
{
    if (table != lastHookTable_) {
        lastHookSlot_ = &versions_[lowerKey(table)];
        lastHookTable_ = table;
    }
    ++*lastHookSlot_;
    if (!changeQueued_) {
        changeQueued_ = true;
        QMetaObject::invokeMethod(
                this,
                [this] {
                    changeQueued_ = false;
                    emit tablesChanged();
                },
                Qt::QueuedConnection);
    }
}

void Database::bumpEpoch()
{
    ++epoch_;
    lastHookTable_ = nullptr;
    if (!changeQueued_) {
        changeQueued_ = true;
        QMetaObject::invokeMethod(
                this,
                [this] {
                    changeQueued_ = false;
                    emit tablesChanged();
                },
                Qt::QueuedConnection);
    }
}

int Database::begin()
{
    if (depth_ == 0)
        execScript(QStringLiteral("BEGIN IMMEDIATE"));
    else
        execScript(QStringLiteral("SAVEPOINT sp%1").arg(depth_));
    return ++depth_;
}

void Database::commit(int level)
{
    if (level != depth_)
        throw Error(code::invalidUse, QStringLiteral("内层事务未结束"));
    if (level == 1)
        execScript(QStringLiteral("COMMIT"));
    else
        execScript(QStringLiteral("RELEASE sp%1").arg(level - 1));
    --depth_;
}

void Database::rollback(int level)
{
    // Undo any inner levels left open as well.
    while (depth_ >= level) {
        if (depth_ == 1) {
            if (!sqlite3_get_autocommit(db_))
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            const QByteArray sql =
                    QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(depth_ - 1).toUtf8();
            sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr);
        }
        --depth_;
    }
    bumpEpoch();
}

void Database::lockTable(const QString &table)
{
    const int byte = lockByte(table);
    int &count = tableLocks_[byte];
    if (count == 0 && lockFd_ >= 0 && !ofdLock(lockFd_, F_WRLCK, byte)) {
        tableLocks_.remove(byte);
        throw Error(code::lockFailed,
                    QStringLiteral("无法锁定表 '%1': 该表正在被另一任务使用")
                            .arg(Schema::baseName(table)));
    }
    ++count;
}

void Database::unlockTable(const QString &table)
{
    const int byte = lockByte(table);
    auto it = tableLocks_.find(byte);
    if (it == tableLocks_.end())
        return;
    if (--*it == 0) {
        tableLocks_.erase(it);
        if (lockFd_ >= 0)
            ofdLock(lockFd_, F_UNLCK, byte);
    }
}

bool Database::isTableLocked(const QString &table) const
{
    return tableLocks_.contains(lockByte(table));
}

bool Database::isExclusive()
{
    if (lockFd_ < 0)
        return true;
    if (!ofdLock(lockFd_, F_WRLCK, 0))
        return false;
    ofdLock(lockFd_, F_RDLCK, 0);
    return true;
}

void Database::closeDatasets()
{
    emit closing();
}

} // namespace store
