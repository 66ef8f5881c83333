#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

class Database;
using DatabasePtr = std::shared_ptr<Database>;

// A prepared statement borrowed from a Database's cache; reset and handed
// back when it goes out of scope, so no read stays open past its use.
// Values bound and read are in stored form (null, qint64, double, QString).
class Statement
{
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    Statement(const Statement &) = delete;
    ~Statement();

    // Binds parameter `index` (1-based).
    void bind(int index, const QVariant &value);
    // Binds `values` to parameters 1, 2, ...
    void bindAll(const QVariantList &values);
    // Binds the parameter named `name` (":name"); false when the SQL has none.
    bool bindNamed(const QString &name, const QVariant &value);
    int parameterCount() const;
    // Name of parameter `index` (1-based) as written, ":name"; empty for '?'.
    QString parameterName(int index) const;

    // Steps once: true when a row is ready. Throws store::Error.
    bool step();
    // Steps to the end, ignoring rows.
    void run();

    int columnCount() const;
    QVariant column(int index) const;
    qint64 columnInt64(int index) const;
    bool columnIsNull(int index) const;
    QString columnName(int index) const;
    // The table and column a result column comes from (empty for
    // expressions).
    QString columnTable(int index) const;
    QString columnOrigin(int index) const;
    bool isReadOnly() const;
    sqlite3_stmt *handle() const { return stmt_; }

private:
    friend class Database;
    Statement(Database *db, sqlite3_stmt *stmt, QString sql);
    Database *db_;
    sqlite3_stmt *stmt_;
    QString sql_;
};

// One company's SQLite database, "company.DAT" in the company directory, which
// holds all 93 tables. One connection per company directory per process: open()
// hands every caller the same connection for the same directory, so one
// transaction covers the writes of every dataset of a company and every
// dataset sees its own process's writes at once.
//
// The connection runs in WAL mode (readers work while a writer holds its
// transaction), with a busy timeout and foreign keys off.
class Database : public QObject, public std::enable_shared_from_this<Database>
{
    Q_OBJECT
public:
    static constexpr const char *fileName = "company.DAT";

    // The company in `dir`. Throws store::Error(code::notFound) when the
    // directory holds no "company.DAT" (in any letter case), code::damagedTable
    // when the file is not a database, code::lockFailed when it is locked.
    static DatabasePtr open(const QString &dir);
    // Like open(), but creates an empty "company.DAT" when there is none;
    // `created` tells whether it did.
    static DatabasePtr openOrCreate(const QString &dir, bool *created = nullptr);
    // Path of the company file in `dir` in whatever letter case it has, empty
    // when the directory holds none.
    static QString companyFile(const QString &dir);

    ~Database() override;

    QString directory() const { return dir_; }
    QString filePath() const { return path_; }
    sqlite3 *handle() const { return db_; }

    // A cached prepared statement. Throws store::Error on SQL the engine refuses.
    Statement prepare(const QString &sql);
    // Runs one statement with `binds` (stored form) and returns the number of
    // rows it changed. Caches of every open dataset are dropped.
    int exec(const QString &sql, const QVariantList &binds = {});
    // Runs several statements separated by ';' (no binds, no results).
    void execScript(const QString &sql);
    bool tableExists(const QString &table);
    qint64 lastInsertRowid() const;
    // Makes the store's private AutoInc counter table when the company lacks
    // it (a company file made by other means).
    void ensureAutoIncTable();

    // Waiting time for a lock held by another connection before a write
    // fails with code::lockFailed.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return busyTimeout_; }

    int transactionDepth() const { return depth_; }

    // A number that changes whenever a row of `table` is written through this
    // connection or a transaction is rolled back; datasets compare it to know
    // when their cached rows are stale.
    quint64 tableVersion(const QString &table);
    // The version counter of `table`, stable for the connection's lifetime
    // (cheaper than tableVersion in a loop); add epoch() to it.
    const quint64 *versionSlot(const QString &table);
    quint64 epoch() const { return epoch_; }

    // Table locks between copies of the program: a byte-range lock on the lock
    // file "company.LCK" beside the company file, which the kernel drops when
    // a process dies. Locks nest within one process. lockTable throws
    // store::Error(code::lockFailed) naming the table when another process
    // holds it.
    void lockTable(const QString &table);
    void unlockTable(const QString &table);
    bool isTableLocked(const QString &table) const;
    // True when no other process has this company open (the exclusive probe
    // of pack, repair and import).
    bool isExclusive();

    // Closes every dataset open on this company (a company switch).
    void closeDatasets();

    // Maps a SQLite result code to store::Error and throws it.
    [[noreturn]] void fail(int rc, const QString &context = {}) const;

signals:
    // Rows were written; queued, at most once per turn of the event loop.
    void tablesChanged();
    // closeDatasets() was called.
    void closing();

private:
    friend class Statement;
    friend class Transaction;
    Database(QString dir, QString path);
    void openConnection(bool create);
    void release(sqlite3_stmt *stmt, const QString &sql);
    void noteWrite(const char *table);
    void bumpEpoch();
    static void updateHook(void *self, int op, const char *db, const char *table, qint64 rowid);

    // Transaction guard support.
    int begin();
    void commit(int level);
    void rollback(int level);

    QString dir_;
    QString path_;
    sqlite3 *db_ = nullptr;
    int busyTimeout_ = 5000;
    int depth_ = 0;
    quint64 epoch_ = 0;
    bool changeQueued_ = false;
    std::unordered_map<std::string, quint64> versions_;
    const char *lastHookTable_ = nullptr;
    quint64 *lastHookSlot_ = nullptr;
    QHash<QString, std::vector<sqlite3_stmt *>> cache_;
    int cached_ = 0;
    int lockFd_ = -1;
    bool autoIncReady_ = false;
    QHash<int, int> tableLocks_; // lock byte -> nesting count
};

} // namespace store
