#pragma once
#include "store/Dialect.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QTimer;
struct sqlite3;
struct sqlite3_stmt;

namespace store {

class CompanyLocks;
class LockFile;
class ServerBackend;
class ServerConnection;
class ServerStatement;

class Database;
using DatabasePtr = std::shared_ptr<Database>;

// A prepared statement borrowed from a Database's cache; reset and handed
// back when it goes out of scope, so no read stays open past its use.
// Values bound and read are in stored form (null, qint64, double, QString).
// On a server company the statement runs on the server at its first step()
// and its rows are read from the result.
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
    // Back to before the first step, the values bound kept: the same statement runs again
    // with some of them bound anew.
    void reset();

    // Lets this read (on SQLite, outside a transaction) run in the read snapshot the connection
    // holds for such reads (see Database::endSharedReads), taking one when there is none. For
    // reads that may lag other copies' commits by up to Database::externalCheckInterval, as a
    // dataset's scrolling does; every other statement ends the shared snapshot before it runs.
    void shareRecentSnapshot() { sharesSnapshot_ = true; }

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
    // The SQLite statement; null on a server company.
    sqlite3_stmt *handle() const { return stmt_; }

private:
    friend class Database;
    Statement(Database *db, sqlite3_stmt *stmt, QString sql);
    Statement(Database *db, std::unique_ptr<ServerStatement> server, QString sql);
    Database *db_;
    sqlite3_stmt *stmt_;
    std::unique_ptr<ServerStatement> server_;
    QString sql_;
    bool sharesSnapshot_ = false;
};

// One company's SQLite database, "company.DAT" in the company directory, which
// holds all 93 tables. One connection per company directory per process: open()
// hands every caller the same connection for the same directory, so one
// transaction covers the writes of every dataset of a company and every
// dataset sees its own process's writes at once.
//
// The connection runs in WAL mode (readers work while a writer holds its
// transaction), with a busy timeout and foreign keys off.
//
// A company on a database server (a company entry holding a connection text,
// see isConnectionText) is the same Database on the server back end
// (ServerBackend): the same statements, transactions, locks and change
// detection, so nothing above the store knows which one it runs on. Where the
// two dialects differ the store's helpers (SqlDialect.h) write the SQL.
//
// Copies of the program meet in the lock file "company.LCK" (store::LockFile):
// while the connection is open it holds the company byte shared, so the
// exclusive probe of another copy (isExclusive, and the repair and optimise of
// Maintenance.h) fails; table locks and exclusive opens are bytes of the same
// file. The kernel drops them all when a process dies.
class Database : public QObject, public std::enable_shared_from_this<Database>
{
    Q_OBJECT
public:
    static constexpr const char *fileName = "company.DAT";
    static constexpr int defaultBusyTimeout = 2000;

    // The company in `dir`, or on the server a connection text names. Throws
    // store::Error(code::notFound) when the directory holds no "company.DAT" (in any letter case),
    // code::damagedTable when the file is not a database or is cut short (the file is left as it
    // is), code::lockFailed when another copy holds the company exclusively
    // (a pack) past the busy timeout. A Database of `dir` that is still alive
    // after close() is connected again and returned.
    static DatabasePtr open(const QString &dir);
    // Like open(), but creates an empty "company.DAT" when there is none;
    // `created` tells whether it did.
    static DatabasePtr openOrCreate(const QString &dir, bool *created = nullptr);
    // Path of the company file in `dir` in whatever letter case it has, empty
    // when the directory holds none.
    static QString companyFile(const QString &dir);
    // The Database of `dir` alive in this process, null when there is none.
    static DatabasePtr find(const QString &dir);
    // Closes every table and query open on the company in `dir` in this
    // process and releases its connection and locks, so that the files can be
    // repaired, packed or replaced (a company switch, a pack). Nothing happens
    // when this process has no Database of `dir`. Throws
    // store::Error(code::invalidUse) while a transaction is open (nothing is
    // closed) or while a table lock taken by lockTable() or a TableLockGuard
    // is still held (the datasets are closed, the connection stays).
    static void closeAll(const QString &dir);

    // Checks that `path` looks like a whole SQLite database without letting
    // SQLite near it: the header is read and the file's length compared with
    // the page count it records. Throws store::Error(code::damagedTable).
    static void checkCompanyFile(const QString &path);

    // The directory for the engine's temporary files (query results, large
    // sorts); empty for the system's. Set it once at start, before a company
    // is opened. A directory that does not exist is not checked here: the
    // engine reports it when it first needs a temporary file.
    static void setPrivateDirectory(const QString &dir);
    static QString privateDirectory();

    // Strict change detection: when on (the default), a Table asks whether
    // another connection (another copy of the program) committed before it
    // reads, and every dataset of the company drops its cached rows when one
    // did, so reads see what the other copies wrote: searches, counts, first
    // and last, edits and deletes ask each time; scrolling, field reads and a
    // detail's first() straight after its master moved, which come by the
    // thousand, at most every externalCheckInterval ms.
    // Off, rows another copy writes show after refresh().
    static void setStrictChangeDetection(bool on);
    static bool strictChangeDetection();

    ~Database() override;

    // The company directory, or the connection text of a server company.
    QString directory() const { return dir_; }
    // "company.DAT" in the directory; empty for a server company.
    QString filePath() const { return path_; }
    // The SQLite handle; null after close() and on a server company.
    sqlite3 *handle() const { return db_; }
    // False after close() until the next use connects again.
    bool isOpen() const { return db_ != nullptr || server_ != nullptr; }
    // The server connection of a server company (null otherwise); for the
    // store's own server code.
    ServerConnection *serverConnection();
    // True for a company on a database server.
    bool isServer() const { return serverText_; }
    Dialect dialect() const { return serverText_ ? Dialect::server : Dialect::sqlite; }
    // "host:port/dbname" of a server company, for messages; empty otherwise.
    QString serverName() const;
    // Rows the last INSERT, UPDATE or DELETE changed (both dialects; SQL
    // that asked the engine itself would differ).
    int changedRows() const;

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

    // Waiting time for a lock held by another connection or copy (the write
    // lock, table locks, the company byte) before code::lockFailed.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return busyTimeout_; }

    int transactionDepth() const { return depth_; }

    // Inside a writing transaction on a server company: true when another
    // copy waits for the company's write lock this transaction holds, so a
    // long run of writes can commit and let it have its turn. One round trip;
    // writes waiting to be sent stay waiting. False on SQLite, whose engine
    // does not tell, and outside a transaction. Never throws.
    bool othersWaitToWrite() noexcept;

    // Steps of the engine's virtual machine taken by the statements this
    // connection has finished with: a measure of the rows a read stepped
    // over, for benchmarks and for tests that check a read's work does not
    // grow with its table.
    qint64 engineSteps() const { return engineSteps_; }

    // Makes what is committed durable on disk: a checkpoint of the
    // write-ahead log into "company.DAT" (passive: it never waits for other
    // copies' readers, and what they still read is checkpointed later).
    // Inside a transaction there is nothing committed to flush yet; the call
    // does nothing and the commit does the work. Throws store::Error.
    void flush();

    // Checkpoints run outside the writers' wait. A commit never copies the
    // log into the file itself (the engine's automatic checkpoint would, in
    // the middle of a posting run): once the log holds checkpointPages pages
    // a checkpoint is due, and it runs when the program is idle (the event
    // loop turns idleCheckpointMs after the last commit without another) or
    // when the run that wrote calls endOfRun(). A log that reaches
    // hardCheckpointPages (a program that never idles) is checkpointed at
    // the commit that reaches it, which bounds the log.
    static constexpr int checkpointPages = 1000;
    static constexpr int hardCheckpointPages = 65536;
    static constexpr int idleCheckpointMs = 300;
    // A run of writes is over (a posting run, an import, a generator): runs
    // a checkpoint now when one is due. Never throws; nothing happens inside
    // a transaction.
    void endOfRun() noexcept;
    // Pages in the write-ahead log since the last checkpoint of this
    // connection (as the last commit left it).
    int logPages() const { return logPages_; }

    // Closes every dataset of this company and releases the connection and
    // the lock file; see closeAll(). The next prepare(), exec() or transaction
    // connects again (and takes the company byte again).
    void close();

    // A number that changes whenever a row of `table` is written through this
    // connection or a transaction is rolled back; datasets compare it to know
    // when their cached rows are stale.
    quint64 tableVersion(const QString &table);
    // The version counter of `table`, stable for the connection's lifetime
    // (cheaper than tableVersion in a loop); add epoch() to it.
    const quint64 *versionSlot(const QString &table);
    quint64 epoch() const { return epoch_; }
    // With strict change detection on and no transaction open: when another
    // connection committed since the last look, moves epoch() on (so every
    // dataset drops its cached rows) and returns true. Looking costs a few
    // microseconds, so unless `now` the look is skipped within
    // externalCheckInterval milliseconds of the previous one.
    static constexpr int externalCheckInterval = 20;
    bool checkExternalChanges(bool now = true);

    // Reads that share a snapshot (Statement::shareRecentSnapshot) run in one read transaction
    // of the engine, taken by the first of them and held for at most externalCheckInterval ms:
    // each read of its own would take and drop the engine's file locks, which costs more than a
    // small read itself (a detail following its master reads at every move). Any other statement,
    // a transaction, a checkpoint and the event loop's next turn end it, so those always see
    // what is committed; this ends it now (a refresh that must see other copies' commits).
    void endSharedReads() noexcept;

    // Whole-table locks and exclusive opens between copies of the program:
    // the table's byte of "company.LCK", held exclusively. Locks nest within
    // this connection. lockTable waits up to the busy timeout and then throws
    // LockError (a store::Error with code::lockFailed) naming the table.
    void lockTable(const QString &table);
    void unlockTable(const QString &table);
    // True when this connection holds the table lock.
    bool isTableLocked(const QString &table);
    // True when another copy (or connection) holds a lock on `table` that
    // keeps this one from writing it.
    bool isTableLockedElsewhere(const QString &table);
    // Waits up to the busy timeout while another copy holds `table` locked;
    // throws LockError naming it when the lock stays. Writes through Table
    // call it, so a locked table is not changed by others.
    void checkWritable(const QString &table);
    // The exclusive probe of pack and import: true when no other copy of the
    // program has this company open.
    bool isExclusive();
    // The locks of this connection (the lock file, or the server's advisory
    // locks), for TableLockGuard; connects when closed.
    CompanyLocks &lockFile();

    // Closes every dataset open on this company (a company switch).
    void closeDatasets();

    // Maps a SQLite result code to store::Error and throws it.
    [[noreturn]] void fail(int rc, const QString &context = {}) const;

signals:
    // Rows were written; queued, at most once per turn of the event loop.
    void tablesChanged();
    // closeDatasets() or close() was called.
    void closing();

private:
    friend class Statement;
    friend class Transaction;
    friend class QueuedWrites;
    Database(QString dir, QString path);
    static DatabasePtr openIn(const QString &dir, bool create, bool *created);
    void ensureOpen();
    void openConnection(bool create);
    void refuseOtherSchemas();
    void requireLiveTransaction() const;
    void closeConnection() noexcept;
    void finalizeCache() noexcept;
    void release(sqlite3_stmt *stmt, const QString &sql);
    void noteWrite(const char *table);
    void bumpEpoch();
    void queueChangeSignal();
    static void updateHook(void *self, int op, const char *db, const char *table, qint64 rowid);
    static int busyHandler(void *self, int count);
    static int walHook(void *self, sqlite3 *db, const char *name, int pages);
    void checkpoint() noexcept;
    // Before the first step of a statement: joins the shared read snapshot, or ends it.
    void beforeRead(bool sharesSnapshot);

    // QueuedWrites support.
    void queueWrites(bool on);
    void flushQueuedWrites();

    // Transaction guard support.
    int begin();
    void commit(int level);
    void rollback(int level);

    QString dir_;
    QString path_;
    sqlite3 *db_ = nullptr;
    std::unique_ptr<LockFile> locks_;
    bool serverText_ = false;
    std::unique_ptr<ServerBackend> server_;
    int busyTimeout_ = defaultBusyTimeout;
    qint64 busySince_ = 0;
    int depth_ = 0;
    // Why the engine rolled the open transaction back by itself (a full disk), if it did.
    mutable QString lostTransaction_;
    quint64 epoch_ = 0;
    qint64 dataVersion_ = -1;
    qint64 lastExternalCheck_ = 0;
    bool changeQueued_ = false;
    std::unordered_map<std::string, quint64> versions_;
    const char *lastHookTable_ = nullptr;
    quint64 *lastHookSlot_ = nullptr;
    QHash<QString, std::vector<sqlite3_stmt *>> cache_;
    int cached_ = 0;
    qint64 engineSteps_ = 0;
    int logPages_ = 0;
    QTimer *idleCheckpoint_ = nullptr;
    bool autoIncReady_ = false;
    QSet<QString> writable_; // tables checkWritable passed in this transaction
    int queueing_ = 0; // QueuedWrites alive
    sqlite3_stmt *snapshotHold_ = nullptr; // stepped once while it holds the shared snapshot
    bool snapshotHeld_ = false;
    qint64 snapshotSince_ = 0;
    bool snapshotEndQueued_ = false;
};

} // namespace store
