#pragma once
#include "store/ServerConnection.h"
#include "store/ServerLocks.h"
#include "store/ServerSql.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace store {

class ServerBackend;

// What the server back end makes of one statement text of the store: its
// server form and what kind of statement it is. Made once per text and
// shared by every statement of that text.
struct ServerStatementText
{
    ServerSqlText server;
    bool readOnly = true;
    // An INSERT without a RETURNING of its own: the server form answers
    // with the rowids of its rows (lastInsertRowid).
    bool returnsRowid = false;
    // A write of a temporary table, which no other copy sees.
    bool temporary = false;
    // A write whose rows nobody reads (no RETURNING of its own): it may wait
    // in the queue of queued writes.
    bool queueable = false;
};

// A statement of a server company as Statement runs it: parameters bound one
// by one (1-based, or by name), run at the first step(), its rows then read
// one after the other from the result. An INSERT tells the rowid of the
// last row it made (lastInsertRowid), as SQLite does.
class ServerStatement
{
public:
    ServerStatement(ServerBackend &backend, const QString &sql);

    void bind(int index, const QVariant &value);
    bool bindNamed(const QString &name, const QVariant &value);
    int parameterCount() const { return int(text_->server.names.size()); }
    QString parameterName(int index) const;

    // Runs the statement at the first call; true while a row is ready.
    bool step();
    // Back to before the first step, binds kept.
    void reset();
    void clearBindings();

    int columnCount() const;
    QVariant column(int index) const;
    qint64 columnInt64(int index) const;
    bool columnIsNull(int index) const;
    QString columnName(int index) const;
    // Before the first step these come from the statement's description.
    QString columnTable(int index) const;
    QString columnOrigin(int index) const;
    bool isReadOnly() const { return text_->readOnly; }

private:
    // `value` of parameter `index` as the server takes it.
    QVariant boundForm(int index, const QVariant &value) const;

    ServerBackend &backend_;
    QString sql_;
    std::shared_ptr<const ServerStatementText> text_;
    QVariantList binds_;
    ServerResult result_;
    bool ran_ = false;
    int row_ = -1;
    mutable std::optional<QList<ServerConnection::Column>> described_;
    const QList<ServerConnection::Column> &description() const;
};

// The server side of a Database: the connection, its advisory locks, the
// company's write lock and the news of other copies' commits.
//
// Transactions: the outermost takes the company's write lock (an advisory
// lock of the transaction), so that writing transactions of the copies take
// turns as they do on SQLite (BEGIN IMMEDIATE): a counter read and written
// back, or a key taken as the highest plus one, is never taken twice. A
// copy that cannot have it within the busy timeout gets code::lockFailed.
// Inner levels are savepoints, which go to the server with the next statement
// (ServerConnection::defer).
//
// Changes of other copies: every commit that wrote sends a notification;
// externalChanges() reads those of other sessions without a round trip.
class ServerBackend
{
public:
    // Connects and takes the company-in-use lock shared. Throws
    // store::Error (code::notFound when the server cannot be reached,
    // code::lockFailed while a pack holds the company).
    ServerBackend(const QString &connectionText, int busyTimeout);
    ~ServerBackend();

    ServerConnection &connection() { return connection_; }
    ServerLocks &locks() { return *locks_; }
    QString serverName() const { return connection_.serverName(); }

    // Connects again after a lost connection and takes the company lock
    // again. Only between transactions.
    void ensureConnected();

    // Runs one statement; returns the rows it changed.
    int exec(const QString &sql, const QVariantList &binds);
    void execScript(const QString &sql);
    bool tableExists(const QString &table);
    qint64 lastInsertRowid();
    // Rows the last INSERT, UPDATE or DELETE changed.
    int changedRows();

    // Queued writes: while on, inside a transaction, a write
    // whose rows nobody reads waits in the connection, and the queue goes to
    // the server in one round trip when flushed: by flushQueued(), by any
    // other statement, savepoint or commit, or when it is full. A failure
    // among them is thrown there and undoes all of them; a rollback drops
    // them. lastInsertRowid() and changedRows() flush first.
    void queueWrites(bool on);
    void flushQueued();
    static constexpr int queuedWritesMax = 64;

    void setBusyTimeout(int ms);

    // Transaction levels as Database counts them (1 is the outermost).
    void begin(int level);
    void commit(int level);
    // Never throws; a lost connection has rolled back already.
    void rollback(int level) noexcept;
    // A statement wrote; the commit tells the other copies.
    void noteWrite(bool inTransaction);

    // True when another copy committed a change since the last look.
    bool externalChanges();

    // True when another session waits for the company's write lock (held by
    // this one inside a transaction). Asks the server directly, past the
    // queued writes, which keep waiting. A failure reads as nobody waiting:
    // a lost connection is reported by the next statement.
    bool othersWaitToWrite() noexcept;

private:
    friend class ServerStatement;
    void queue(const ServerStatementText &t, const QVariantList &binds);
    // The server form of `sql`, translated at its first use.
    std::shared_ptr<const ServerStatementText> translated(const QString &sql);
    ServerResult run(const QString &sql, const QVariantList &binds);
    ServerResult runWrite(const QString &sql, const QVariantList &binds);
    void connectionLost();
    // Begins or releases a savepoint: deferred to the next statement's round trip.
    void savepointCommand(const QString &command);

    ServerConnection connection_;
    std::unique_ptr<ServerLocks> locks_;
    int busyTimeout_;
    qint64 lastRowid_ = 0;
    int lastChanged_ = 0;
    bool wrote_ = false;
    bool queueing_ = false;
    // Whether each queued write answers with its rowids.
    std::vector<bool> queuedRowids_;
    QHash<QString, std::shared_ptr<const ServerStatementText>> translations_;
};

} // namespace store
