#pragma once
#include "store/ServerConnection.h"
#include "store/ServerLocks.h"
#include "store/ServerSql.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace store {

class ServerBackend;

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
    int parameterCount() const { return int(text_.names.size()); }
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
    bool isReadOnly() const { return readOnly_; }

private:
    // `value` of parameter `index` as the server takes it.
    QVariant boundForm(int index, const QVariant &value) const;

    ServerBackend &backend_;
    QString sql_;
    ServerSqlText text_;
    QVariantList binds_;
    ServerResult result_;
    bool ran_ = false;
    bool readOnly_ = true;
    bool returnsRowid_ = false;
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
// Inner levels are savepoints.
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
    qint64 lastInsertRowid() const { return lastRowid_; }
    // Rows the last INSERT, UPDATE or DELETE changed.
    int changedRows() const { return lastChanged_; }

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

private:
    friend class ServerStatement;
    ServerResult run(const QString &sql, const QVariantList &binds);
    ServerResult runWrite(const QString &sql, const QVariantList &binds);
    void connectionLost();

    ServerConnection connection_;
    std::unique_ptr<ServerLocks> locks_;
    int busyTimeout_;
    qint64 lastRowid_ = 0;
    int lastChanged_ = 0;
    bool wrote_ = false;
};

} // namespace store
