#include "store/Database.h"

#include "store/Error.h"
#include "store/LockError.h"
#include "store/LockFile.h"
#include "store/Schema.h"
#include "store/ServerBackend.h"
#include "store/ServerCompany.h"
#include "store/Sql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <array>
#include <cstring>
#include <sqlite3.h>
#include <system_error>
#include <thread>

namespace store {

namespace {

    // Page cache of the connection, in KiB (the engine takes it as needed). Posting into a long
    // history touches the upper pages of every GL index and the leaves where each account's rows
    // go; at 100,000 vouchers that is a few tens of MiB, and with the engine's 8 MiB default the
    // same pages were read again for every voucher.
    constexpr int pageCacheKiB = 64 * 1024;

    // The engine keeps no memory statistics: nothing in the program reads them, and keeping them
    // costs a global lock and a few counters on every allocation the engine makes (about a tenth
    // of the work of writing a row). The setting only takes before the engine's first use, so it
    // is made while the program loads, before any database is opened.
    [[maybe_unused]] const int noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

    QHash<QString, std::weak_ptr<Database>> &registry()
    {
        static QHash<QString, std::weak_ptr<Database>> map;
        return map;
    }

    QString registryKey(const QString &dir)
    {
        if (isConnectionText(dir))
            return dir.trimmed();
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

    QString &privateDir()
    {
        static QString dir;
        return dir;
    }

    bool &strictChanges()
    {
        static bool on = true;
        return on;
    }

    qint64 monotonicMs()
    {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return clock.elapsed();
    }

    [[noreturn]] void damaged(const QString &path, const QString &why)
    {
        throw Error(code::damagedTable,
            QStringLiteral("帐套文件 '%1' 已损坏: %2").arg(QDir::toNativeSeparators(path), why));
    }

    quint32 bigEndian(const unsigned char *p, int bytes)
    {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p[i];
        return v;
    }

} // namespace

// Statement ------------------------------------------------------------------

Statement::Statement(Database *db, sqlite3_stmt *stmt, QString sql)
    : db_(db)
    , stmt_(stmt)
    , sql_(std::move(sql))
{ }

Statement::Statement(Database *db, std::unique_ptr<ServerStatement> server, QString sql)
    : db_(db)
    , stmt_(nullptr)
    , server_(std::move(server))
    , sql_(std::move(sql))
{ }

Statement::Statement(Statement &&other) noexcept
    : db_(other.db_)
    , stmt_(other.stmt_)
    , server_(std::move(other.server_))
    , sql_(std::move(other.sql_))
    , sharesSnapshot_(other.sharesSnapshot_)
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
    if (server_) {
        server_->bind(index, value);
        return;
    }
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
    if (server_)
        return server_->bindNamed(name, value);
    const QByteArray key = (QLatin1Char(':') + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(stmt_, key.constData());
    if (index == 0)
        return false;
    bind(index, value);
    return true;
}

int Statement::parameterCount() const
{
    if (server_)
        return server_->parameterCount();
    return sqlite3_bind_parameter_count(stmt_);
}

QString Statement::parameterName(int index) const
{
    if (server_)
        return server_->parameterName(index);
    return QString::fromUtf8(sqlite3_bind_parameter_name(stmt_, index));
}

bool Statement::step()
{
    if (server_) {
        const bool row = server_->step();
        // Writes through plain SQL may touch any table: every cache is stale.
        if (!server_->isReadOnly())
            db_->bumpEpoch();
        return row;
    }
    if (!sqlite3_stmt_busy(stmt_))
        db_->beforeRead(sharesSnapshot_);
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

void Statement::reset()
{
    if (server_)
        server_->reset();
    else
        sqlite3_reset(stmt_);
}

int Statement::columnCount() const
{
    if (server_)
        return server_->columnCount();
    return sqlite3_column_count(stmt_);
}

QVariant Statement::column(int index) const
{
    if (server_)
        return server_->column(index);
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
    if (server_)
        return server_->columnInt64(index);
    return sqlite3_column_int64(stmt_, index);
}

bool Statement::columnIsNull(int index) const
{
    if (server_)
        return server_->columnIsNull(index);
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

QString Statement::columnName(int index) const
{
    if (server_)
        return server_->columnName(index);
    return QString::fromUtf8(sqlite3_column_name(stmt_, index));
}

QString Statement::columnTable(int index) const
{
    if (server_)
        return server_->columnTable(index);
    return QString::fromUtf8(sqlite3_column_table_name(stmt_, index));
}

QString Statement::columnOrigin(int index) const
{
    if (server_)
        return server_->columnOrigin(index);
    return QString::fromUtf8(sqlite3_column_origin_name(stmt_, index));
}

bool Statement::isReadOnly() const
{
    if (server_)
        return server_->isReadOnly();
    return sqlite3_stmt_readonly(stmt_) != 0;
}

// Database -------------------------------------------------------------------

Database::Database(QString dir, QString path)
    : dir_(std::move(dir))
    , path_(std::move(path))
{ }

Database::~Database()
{
    closeConnection();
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

void Database::checkCompanyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(code::notFound,
            QStringLiteral("无法读取帐套文件 '%1': %2")
                .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray header = file.read(100);
    const qint64 size = file.size();
    if (header.size() < 100)
        damaged(path, QStringLiteral("文件不完整 (%1 字节)").arg(size));
    if (!header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        damaged(path, QStringLiteral("不是数据库文件"));
    const auto *h = reinterpret_cast<const unsigned char *>(header.constData());
    qint64 pageSize = bigEndian(h + 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        damaged(path, QStringLiteral("文件头已损坏"));
    // The page count in the header is valid when the change counter beside it
    // matches (every writer since 2010 keeps it so). A log left by a crash
    // may still hold pages the file lacks; SQLite completes the file from it.
    const bool countValid = bigEndian(h + 24, 4) == bigEndian(h + 92, 4);
    const qint64 pages = bigEndian(h + 28, 4);
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (countValid && pages > 0 && size < pages * pageSize && !(wal.exists() && wal.size() > 0))
        damaged(path,
            QStringLiteral("文件不完整 (%1 字节, 应有 %2 字节)").arg(size).arg(pages * pageSize));
}

DatabasePtr Database::find(const QString &dir)
{
    return registry().value(registryKey(dir)).lock();
}

DatabasePtr Database::open(const QString &dir)
{
    return openIn(dir, false, nullptr);
}

DatabasePtr Database::openOrCreate(const QString &dir, bool *created)
{
    return openIn(dir, true, created);
}

DatabasePtr Database::openIn(const QString &dir, bool create, bool *created)
{
    if (created)
        *created = false;
    const QString key = registryKey(dir);
    if (DatabasePtr db = registry().value(key).lock()) {
        db->ensureOpen();
        return db;
    }
    if (isConnectionText(dir)) {
        DatabasePtr db(new Database(key, QString()));
        db->serverText_ = true;
        db->ensureOpen();
        const bool making = !isServerCompany(db->server_->connection());
        if (making && !create)
            throw Error(
                code::notFound, QStringLiteral("数据库服务器 %1 上没有帐套").arg(db->serverName()));
        registry().insert(key, db);
        if (created)
            *created = making;
        return db;
    }
    if (!QDir(dir).exists())
        throw Error(code::notFound, QStringLiteral("目录 '%1' 不存在").arg(dir));
    QString file = companyFile(dir);
    const bool making = file.isEmpty();
    if (making && !create)
        throw Error(code::notFound, QStringLiteral("目录 '%1' 中没有帐套 (company.DAT)").arg(dir));
    if (making)
        file = QDir(key).filePath(QLatin1String(fileName));
    DatabasePtr db(new Database(key, file));
    db->openConnection(making);
    registry().insert(key, db);
    if (created)
        *created = making;
    return db;
}

void Database::closeAll(const QString &dir)
{
    if (DatabasePtr db = find(dir))
        db->close();
}

void Database::setPrivateDirectory(const QString &dir)
{
    privateDir() = dir;
    // SQLite reads this global whenever it makes a temporary file; it must be
    // memory of its own allocator.
    sqlite3_free(sqlite3_temp_directory);
    sqlite3_temp_directory = dir.isEmpty()
        ? nullptr
        : sqlite3_mprintf("%s", QFile::encodeName(QDir(dir).absolutePath()).constData());
}

QString Database::privateDirectory()
{
    return privateDir();
}

void Database::setStrictChangeDetection(bool on)
{
    strictChanges() = on;
}

bool Database::strictChangeDetection()
{
    return strictChanges();
}

void Database::ensureOpen()
{
    if (serverText_) {
        if (!server_) {
            server_ = std::make_unique<ServerBackend>(dir_, busyTimeout_);
            server_->queueWrites(queueing_ > 0);
        } else if (depth_ == 0) {
            server_->ensureConnected();
        }
        return;
    }
    if (db_)
        return;
    const QString file = companyFile(dir_);
    if (file.isEmpty())
        throw Error(code::notFound, QStringLiteral("目录 '%1' 中没有帐套 (company.DAT)").arg(dir_));
    path_ = file;
    openConnection(false);
}

void Database::openConnection(bool create)
{
    if (!create)
        checkCompanyFile(path_);
    try {
        // The company byte first: while a pack holds it no copy touches the file.
        try {
            locks_ = std::make_unique<LockFile>(dir_);
        } catch (const std::system_error &e) {
            throw Error(code::engine,
                QStringLiteral("无法打开锁文件 '%1': %2")
                    .arg(QDir::toNativeSeparators(LockFile::pathFor(dir_)),
                        QString::fromLocal8Bit(e.what())));
        }
        locks_->setBusyTime(std::chrono::milliseconds(busyTimeout_));
        locks_->lockCompany(LockMode::Shared);

        const int flags
            = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        const int rc = sqlite3_open_v2(QFile::encodeName(path_).constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK)
            fail(rc, path_);
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_handler(db_, &Database::busyHandler, this);
        // The first read tells a database from any other file. temp_store is fixed here, at
        // open: changing it later drops the TEMP tables (Query snapshots) of the connection. FILE
        // lets a large snapshot page out. The engine's statement-journal spill size stays at its
        // default: SQLite 3.40 answers SQLITE_FULL for a large DROP TABLE with any spill size
        // from 256 KiB up.
        //
        // synchronous=FULL syncs the log at every commit, so a save the user was told about
        // survives a power cut; NORMAL could lose the last commits before the next checkpoint.
        // A posting run commits once per batch, so the sync costs it little.
        execScript(QStringLiteral("PRAGMA foreign_keys=OFF; PRAGMA synchronous=FULL;"
                                  "PRAGMA temp_store=FILE; PRAGMA cache_size=-%1;"
                                  "SELECT count(*) FROM sqlite_master;")
                       .arg(pageCacheKiB));
        if (!create)
            refuseOtherSchemas();
        {
            Statement st = prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
            st.step();
        }
        sqlite3_update_hook(db_, &Database::updateHook, this);
        // Replaces the engine's automatic checkpoint (see checkpointPages).
        sqlite3_wal_hook(db_, &Database::walHook, this);
        logPages_ = 0;
        dataVersion_ = -1;
        checkExternalChanges();
    } catch (...) {
        closeConnection();
        throw;
    }
}

// A database of some other program named company.DAT is left as it is: not switched to WAL,
// no table added. It is a company when it holds at least one table of the company schema.
void Database::refuseOtherSchemas()
{
    Statement st = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (st.step()) {
        const QString name = st.column(0).toString();
        if (Schema::company().table(name)
            || name.compare(QLatin1String(sql::autoIncTable), Qt::CaseInsensitive) == 0)
            return;
    }
    throw Error(code::notFound,
        QStringLiteral("文件 '%1' 不是帐套数据库 (其中没有帐套的表)")
            .arg(QDir::toNativeSeparators(path_)));
}

void Database::finalizeCache() noexcept
{
    endSharedReads();
    if (snapshotHold_) {
        sqlite3_finalize(snapshotHold_);
        snapshotHold_ = nullptr;
    }
    for (auto &list : cache_) {
        for (sqlite3_stmt *st : list)
            sqlite3_finalize(st);
    }
    cache_.clear();
    cached_ = 0;
}

void Database::closeConnection() noexcept
{
    finalizeCache();
    if (idleCheckpoint_)
        idleCheckpoint_->stop();
    if (db_) {
        sqlite3_update_hook(db_, nullptr, nullptr);
        sqlite3_wal_hook(db_, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    locks_.reset();
    server_.reset();
    autoIncReady_ = false;
}

void Database::close()
{
    if (depth_ > 0)
        throw Error(
            code::invalidUse, QStringLiteral("帐套 '%1' 的事务尚未结束，不能关闭").arg(dir_));
    // Closing the datasets ends their exclusive opens; a lock left after that
    // is one someone still counts on.
    emit closing();
    if ((locks_ && locks_->holdsAnyTable()) || (server_ && server_->locks().holdsAnyTable()))
        throw Error(
            code::invalidUse, QStringLiteral("帐套 '%1' 中仍有表被锁定，不能关闭").arg(dir_));
    closeConnection();
    bumpEpoch();
}

[[noreturn]] void Database::fail(int rc, const QString &context) const
{
    const QString engineText
        = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Some failures (a full disk among them) make the engine roll the whole transaction back;
    // what comes after in it must fail with this cause, not with "no transaction is active".
    const bool transactionLost = depth_ > 0 && db_ && sqlite3_get_autocommit(db_);
    if ((rc & 0xff) == SQLITE_FULL) {
        const QString full = QStringLiteral("磁盘已满, 无法写入帐套数据库 '%1' (%2)")
                                 .arg(QDir::toNativeSeparators(path_), engineText);
        if (transactionLost)
            lostTransaction_ = full;
        throw Error(code::engine, full);
    }
    if (transactionLost && lostTransaction_.isEmpty())
        lostTransaction_ = engineText;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Error(code::lockFailed,
            QStringLiteral("无法锁定帐套数据库: 另一任务正在更新 (%1)").arg(engineText));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        damaged(path_, engineText);
    case SQLITE_FULL:
        throw Error(code::engine, diskFullText());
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
    ensureOpen();
    if (server_)
        return Statement(this, std::make_unique<ServerStatement>(*server_, sql), sql);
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
    const int rc = sqlite3_prepare_v3(
        db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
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
    // A statement that outlived a close() belongs to a connection gone by.
    if (!db_ || sqlite3_db_handle(stmt) != db_) {
        sqlite3_finalize(stmt);
        return;
    }
    engineSteps_ += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Keep the cache bounded; queries built from user choices vary.
    if (cached_ >= 400)
        finalizeCache();
    cache_[sql].push_back(stmt);
    ++cached_;
}

int Database::exec(const QString &sql, const QVariantList &binds)
{
    if (serverText_) {
        Statement st = prepare(sql);
        st.bindAll(binds);
        st.run();
        return st.isReadOnly() ? 0 : server_->changedRows();
    }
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
    ensureOpen();
    if (server_) {
        server_->execScript(sql);
        return;
    }
    endSharedReads();
    char *message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (message)
        sqlite3_free(message);
    if (rc != SQLITE_OK)
        fail(sqlite3_extended_errcode(db_), sql.left(200));
}

bool Database::tableExists(const QString &table)
{
    ensureOpen();
    if (server_)
        return server_->tableExists(table);
    Statement st = prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    st.bind(1, Schema::baseName(table));
    return st.step();
}

void Database::ensureAutoIncTable()
{
    if (autoIncReady_)
        return;
    execScript(sql::createAutoIncTable(dialect()));
    autoIncReady_ = true;
}

qint64 Database::lastInsertRowid() const
{
    if (server_)
        return server_->lastInsertRowid();
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int Database::changedRows() const
{
    if (server_)
        return server_->changedRows();
    return db_ ? sqlite3_changes(db_) : 0;
}

ServerConnection *Database::serverConnection()
{
    ensureOpen();
    return server_ ? &server_->connection() : nullptr;
}

QString Database::serverName() const
{
    return server_ ? server_->serverName() : QString();
}

void Database::setBusyTimeout(int ms)
{
    busyTimeout_ = ms;
    if (locks_)
        locks_->setBusyTime(std::chrono::milliseconds(ms));
    if (server_)
        server_->setBusyTimeout(ms);
}

// SQLite's own handler sleeps in steps of up to 100 ms, which lets a copy
// that keeps taking numbers starve the others; short, growing naps keep the
// turns fair and the waits close to the lock's real hold time.
int Database::busyHandler(void *self, int count)
{
    auto *db = static_cast<Database *>(self);
    const qint64 now = monotonicMs();
    if (count == 0)
        db->busySince_ = now;
    if (now - db->busySince_ >= db->busyTimeout_)
        return 0;
    const int micros = count < 10 ? 50 << (count / 2) : 2000;
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
    return 1;
}

void Database::flush()
{
    // A server makes each commit durable itself.
    if (!db_ || depth_ > 0)
        return;
    endSharedReads();
    int logFrames = 0;
    int done = 0;
    const int rc
        = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
        fail(sqlite3_extended_errcode(db_), QStringLiteral("checkpoint"));
    if (rc == SQLITE_OK && logFrames == done)
        logPages_ = 0;
}

int Database::walHook(void *self, sqlite3 *, const char *, int pages)
{
    auto *db = static_cast<Database *>(self);
    db->logPages_ = pages;
    if (pages >= hardCheckpointPages) {
        db->checkpoint();
    } else if (pages >= checkpointPages) {
        if (!db->idleCheckpoint_) {
            db->idleCheckpoint_ = new QTimer(db);
            db->idleCheckpoint_->setSingleShot(true);
            db->idleCheckpoint_->setInterval(idleCheckpointMs);
            QObject::connect(db->idleCheckpoint_, &QTimer::timeout, db, [db] {
                if (db->depth_ > 0)
                    db->idleCheckpoint_->start(); // still writing: later
                else
                    db->endOfRun();
            });
        }
        db->idleCheckpoint_->start(); // every commit pushes it back
    }
    return SQLITE_OK;
}

void Database::checkpoint() noexcept
{
    if (!db_)
        return;
    endSharedReads();
    int logFrames = 0;
    int done = 0;
    // Passive: never waits for another copy's readers; what they still read is
    // copied at a later checkpoint.
    const int rc
        = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
    if (rc == SQLITE_OK && logFrames == done)
        logPages_ = 0;
    if (idleCheckpoint_)
        idleCheckpoint_->stop();
}

void Database::beforeRead(bool sharesSnapshot)
{
    if (!sharesSnapshot || depth_ > 0) {
        endSharedReads();
        return;
    }
    const qint64 now = monotonicMs();
    if (snapshotHeld_) {
        if (now - snapshotSince_ <= externalCheckInterval)
            return;
        endSharedReads();
    }
    if (!snapshotHold_) {
        // Any read of a table of the file opens the engine's read transaction; the statement
        // stays on its first row until the snapshot ends.
        if (sqlite3_prepare_v3(db_, "SELECT rootpage FROM sqlite_master", -1,
                SQLITE_PREPARE_PERSISTENT, &snapshotHold_, nullptr)
            != SQLITE_OK) {
            snapshotHold_ = nullptr;
            return;
        }
    }
    if (sqlite3_step(snapshotHold_) != SQLITE_ROW) {
        sqlite3_reset(snapshotHold_);
        return;
    }
    snapshotHeld_ = true;
    snapshotSince_ = now;
    if (!snapshotEndQueued_) {
        snapshotEndQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                snapshotEndQueued_ = false;
                endSharedReads();
            },
            Qt::QueuedConnection);
    }
}

void Database::endSharedReads() noexcept
{
    if (!snapshotHeld_)
        return;
    snapshotHeld_ = false;
    sqlite3_reset(snapshotHold_);
}

void Database::endOfRun() noexcept
{
    if (db_ && depth_ == 0 && logPages_ >= checkpointPages)
        checkpoint();
}

const quint64 *Database::versionSlot(const QString &table)
{
    return &versions_[lowerKey(Schema::baseName(table).toUtf8().constData())];
}

quint64 Database::tableVersion(const QString &table)
{
    return *versionSlot(table) + epoch_;
}

bool Database::checkExternalChanges(bool now)
{
    if (server_ && depth_ == 0 && strictChanges()) {
        // The other copies' notifications wait in the socket: reading them
        // costs no round trip, so there is no interval to keep.
        if (!server_->externalChanges())
            return false;
        bumpEpoch();
        return true;
    }
    if (!db_ || depth_ > 0 || !strictChanges())
        return false;
    const qint64 ms = monotonicMs();
    if (!now && ms - lastExternalCheck_ < externalCheckInterval)
        return false;
    lastExternalCheck_ = ms;
    qint64 version = 0;
    {
        Statement st = prepare(QStringLiteral("PRAGMA data_version"));
        if (st.step())
            version = st.columnInt64(0);
    }
    if (version == dataVersion_)
        return false;
    const bool first = dataVersion_ < 0;
    dataVersion_ = version;
    if (first)
        return false;
    bumpEpoch();
    return true;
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
    queueChangeSignal();
}

void Database::bumpEpoch()
{
    ++epoch_;
    lastHookTable_ = nullptr;
    queueChangeSignal();
}

void Database::queueChangeSignal()
{
    if (changeQueued_)
        return;
    changeQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changeQueued_ = false;
            emit tablesChanged();
        },
        Qt::QueuedConnection);
}

namespace {

    // "SAVEPOINT sp<n>" or "RELEASE sp<n>": a counter or a posted document takes a savepoint
    // each time, so the texts of the first levels are made once.
    QString savepointSql(bool release, int level)
    {
        const auto text = [](bool release, int level) {
            return QStringLiteral("%1 sp%2")
                .arg(QLatin1String(release ? "RELEASE" : "SAVEPOINT"))
                .arg(level);
        };
        constexpr int kept = 16;
        static const auto made = [&text] {
            std::array<std::array<QString, kept>, 2> texts;
            for (int i = 0; i < kept; ++i) {
                texts[0][size_t(i)] = text(false, i);
                texts[1][size_t(i)] = text(true, i);
            }
            return texts;
        }();
        if (level >= 0 && level < kept)
            return made[size_t(release)][size_t(level)];
        return text(release, level);
    }

} // namespace

void Database::queueWrites(bool on)
{
    queueing_ += on ? 1 : -1;
    if (server_)
        server_->queueWrites(queueing_ > 0);
}

void Database::flushQueuedWrites()
{
    if (server_)
        server_->flushQueued();
}

int Database::begin()
{
    ensureOpen();
    if (server_) {
        if (depth_ == 0)
            writable_.clear();
        server_->begin(depth_ + 1);
        return ++depth_;
    }
    // Cached statements: a counter or a posted document takes a savepoint each
    // time, and parsing its SQL anew cost more than the work inside.
    if (depth_ == 0) {
        writable_.clear();
        lostTransaction_.clear();
        prepare(QStringLiteral("BEGIN IMMEDIATE")).run();
    } else {
        // A savepoint outside any transaction would start a new one of its own.
        requireLiveTransaction();
        prepare(savepointSql(false, depth_)).run();
    }
    return ++depth_;
}

void Database::requireLiveTransaction() const
{
    if (depth_ > 0 && db_ && sqlite3_get_autocommit(db_))
        throw Error(code::engine,
            lostTransaction_.isEmpty() ? QStringLiteral("事务已被数据库中止, 其中的更改都未保存")
                                       : lostTransaction_);
}

void Database::commit(int level)
{
    if (level != depth_)
        throw Error(code::invalidUse, QStringLiteral("内层事务未结束"));
    if (server_) {
        server_->commit(level);
        --depth_;
        return;
    }
    requireLiveTransaction();
    if (level == 1)
        prepare(QStringLiteral("COMMIT")).run();
    else
        prepare(savepointSql(true, level - 1)).run();
    --depth_;
}

void Database::rollback(int level)
{
    // Undo any inner levels left open as well.
    // A rollback runs while an error is already on its way (often from a destructor), so it
    // cannot throw; one that fails is logged instead of dropped.
    const auto undo = [this](const QByteArray &sql) {
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            qWarning("store: %s failed: %s", sql.constData(), sqlite3_errmsg(db_));
        }
    };
    while (depth_ >= level) {
        if (server_) {
            server_->rollback(depth_);
        } else if (db_ && depth_ == 1) {
            if (!sqlite3_get_autocommit(db_))
                undo(QByteArrayLiteral("ROLLBACK"));
        } else if (db_) {
            undo(QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(depth_ - 1).toUtf8());
        }
        --depth_;
    }
    bumpEpoch();
}

bool Database::othersWaitToWrite() noexcept
{
    return server_ && depth_ > 0 && server_->othersWaitToWrite();
}

CompanyLocks &Database::lockFile()
{
    ensureOpen();
    if (server_)
        return server_->locks();
    return *locks_;
}

void Database::lockTable(const QString &table)
{
    lockFile().lockTable(Schema::company().tableOrThrow(table).name, LockMode::Exclusive);
}

void Database::unlockTable(const QString &table)
{
    if (server_)
        server_->locks().unlockTable(Schema::baseName(table), LockMode::Exclusive);
    else if (locks_)
        locks_->unlockTable(Schema::baseName(table), LockMode::Exclusive);
}

bool Database::isTableLocked(const QString &table)
{
    if (server_)
        return server_->locks().holdsTable(Schema::baseName(table), LockMode::Exclusive);
    return locks_ && locks_->holdsTable(Schema::baseName(table), LockMode::Exclusive);
}

bool Database::isTableLockedElsewhere(const QString &table)
{
    return lockFile().tableLockedElsewhere(Schema::baseName(table), LockMode::Shared);
}

void Database::checkWritable(const QString &table)
{
    // Inside a transaction the company's write lock is ours: a copy that
    // locks the table after the first write here comes after this
    // transaction, so one look per table and transaction is enough.
    if (depth_ > 0 && writable_.contains(table))
        return;
    CompanyLocks &locks = lockFile();
    const QString name = Schema::baseName(table);
    // One query of the kernel in the common case; wait only on a conflict.
    if (!locks.holdsTable(name, LockMode::Exclusive)
        && locks.tableLockedElsewhere(name, LockMode::Shared)) {
        locks.lockTable(name, LockMode::Shared);
        locks.unlockTable(name, LockMode::Shared);
    }
    if (depth_ > 0)
        writable_.insert(table);
}

bool Database::isExclusive()
{
    CompanyLocks &locks = lockFile();
    if (!locks.tryExclusiveCompany())
        return false;
    locks.unlockCompany(LockMode::Exclusive);
    return true;
}

void Database::closeDatasets()
{
    emit closing();
}

} // namespace store
