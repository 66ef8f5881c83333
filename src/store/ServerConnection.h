#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace store {

// True when `text` names a company on a database server rather than a
// company directory: a "postgresql://" or "postgres://" URI, or the keyword
// form ("host=... dbname=...").
bool isConnectionText(const QString &text);

// "host:port/dbname" of a connection text, read without connecting (the
// defaults filled in: localhost, 5432, the user's name for the database).
QString serverNameOf(const QString &text);

// True when the connection text carries a password (which must not be kept
// in the settings file).
bool connectionTextHasPassword(const QString &text);

// The rows of one statement run on the server, read in full. Values come in
// stored form (null, qint64, double, QString), as Statement gives them on
// SQLite: integers and booleans as qint64, floating and fractional numbers
// as double, everything else as text.
class ServerResult
{
public:
    ServerResult() = default;
    int rowCount() const;
    int columnCount() const;
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    QString columnName(int column) const;
    // Rows an INSERT, UPDATE or DELETE changed (0 for other statements).
    int changedRows() const;

private:
    friend class ServerConnection;
    explicit ServerResult(pg_result *result);
    std::shared_ptr<pg_result> result_;
};

// One connection to a company's database on a PostgreSQL server, through
// libpq. Statements are prepared once per text and kept; parameters are
// $1, $2, ... (see toServerSql for the store's forms) with values in stored
// form.
//
// Errors map to store::Error as on SQLite: a unique violation is
// code::keyViolation (9729), a null in a required field code::requiredField,
// a table that exists code::tableExists, a lock not had in time
// code::lockFailed. A connection that is lost throws code::connectionLost
// with a message naming the server; the server rolls back whatever
// transaction was open, so nothing is half written, and the next statement
// connects again.
class ServerConnection
{
public:
    // Asked for a password when the server wants one and the password file
    // has none: gets the server's name, returns the password or nothing to
    // give up. A password that let a connection in is kept in memory for the
    // program's later connections with the same connection text (never
    // written anywhere); when the server refuses it, the question comes again.
    using PasswordPrompt = std::function<std::optional<QString>(const QString &server)>;
    static void setPasswordPrompt(PasswordPrompt prompt);
    // The password kept for `connectionText` after a question (null when none
    // was asked), for the server's own tools the program runs, which take it
    // through their environment.
    static QByteArray givenPassword(const QString &connectionText);

    // Connects. Throws store::Error(code::notFound) naming the server with
    // libpq's reason when it cannot.
    explicit ServerConnection(const QString &connectionText);
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    QString connectionText() const { return text_; }
    // "host:port/dbname" (the socket directory for a local socket).
    QString serverName() const { return server_; }
    bool isConnected() const;
    // The server process serving this connection.
    int backendPid() const;
    pg_conn *handle() const { return conn_; }

    // Runs one statement with `binds`. Throws store::Error; after a lost
    // connection code::connectionLost until reconnect() (so no statement of
    // a transaction that died with the connection runs on its own).
    ServerResult exec(const QString &sql, const QVariantList &binds = {});
    // Runs one statement with `binds` inside a savepoint of the open
    // transaction (SAVEPOINT `savepoint`, the statement, RELEASE), the three
    // sent together in one round trip. When the statement fails, its changes
    // alone are undone (ROLLBACK TO the savepoint) and the transaction goes
    // on; the error is thrown as exec() throws it.
    ServerResult execInSavepoint(
        const QString &sql, const QVariantList &binds, const QString &savepoint);
    // The result columns of `sql` without running it: name, and the table
    // and field a column comes from (empty for expressions).
    struct Column
    {
        QString name;
        QString table;
        QString origin;
    };
    QList<Column> describe(const QString &sql);

    // Keeps a write with `binds` to be sent later by sendQueued(); nothing
    // goes to the server yet.
    void queue(const QString &sql, const QVariantList &binds);
    bool hasQueued() const { return !queued_.empty(); }
    // Sends the writes queue() kept, in order, inside one savepoint of the
    // open transaction (SAVEPOINT `savepoint`, the writes, RELEASE), all in
    // one round trip, and returns their results. When one fails, none of
    // them stands (ROLLBACK TO the savepoint), the transaction goes on, and
    // the first failure is thrown as exec() throws it. The queue is empty
    // afterwards either way.
    std::vector<ServerResult> sendQueued(const QString &savepoint);
    // Forgets the writes queue() kept (their transaction is rolled back).
    void dropQueued() { queued_.clear(); }

    // Runs statements separated by ';' without parameters in one round trip.
    void execScript(const QString &sql);
    // True while a transaction is open on the server.
    bool inTransaction() const;
    // True while the open transaction is aborted by a failed statement: only a rollback (of it
    // or to a savepoint) runs.
    bool inFailedTransaction() const;

    // Deferred commands: a command without parameters whose answer nobody reads (a savepoint
    // begun or released) kept to go in front of the next statement the connection sends (by
    // exec(), execScript(), sendQueued() or describe()), in that statement's round trip. A failure
    // of one is thrown by the statement that took it along. Commands go in the order deferred.
    void defer(const QString &command);
    // Takes back the last deferred command when it is `command` (it never reached the server)
    // and returns true; false, keeping every deferred command, otherwise.
    bool undefer(const QString &command);
    bool hasDeferred() const { return !deferred_.empty(); }
    // Forgets the deferred commands (their transaction is rolled back).
    void dropDeferred() { deferred_.clear(); }

    // How long a statement waits for a lock another connection holds before
    // code::lockFailed.
    void setLockTimeout(int ms);

    // Connects again after a lost connection (a no-op while connected).
    // Throws like the constructor.
    void reconnect();

    // Maps a failed result to store::Error and throws it. `result` is
    // freed.
    [[noreturn]] void fail(pg_result *result, const QString &context);

private:
    void connect();
    void checkConnected() const;
    // Leaves pipeline mode once every result up to the sync was read. When the connection
    // cannot, it is closed (the results still held, `failure` and `answer`, freed) and
    // code::connectionLost thrown.
    void leavePipeline(pg_result *failure, pg_result *answer = nullptr);
    // The name of the prepared statement of `sql` for parameters of `types`;
    // a statement not prepared yet gets a new name and leaves its cache key
    // in unprepared_.
    QString preparedName(const QString &sql, const std::vector<unsigned int> &types);
    // The statement for `binds`, with their texts for libpq; `key` is set
    // when the statement is still to be prepared under `name`.
    struct Bound
    {
        QString name;
        QString key;
        std::vector<unsigned int> types;
        std::vector<QByteArray> texts;
        std::vector<const char *> values;
    };
    Bound bound(const QString &sql, const QVariantList &binds);
    // The parameters of `binds` as libpq takes them.
    static void bindValues(Bound &b, const QVariantList &binds);
    static QString preparedKey(const QString &sql, const std::vector<unsigned int> &types);
    // Runs the statement of `b` after the deferred commands and its own preparing when it needs
    // one, all in one round trip. Throws as exec().
    ServerResult execPipelined(const Bound &b, const QString &sql);

    QString text_;
    QString server_;
    pg_conn *conn_ = nullptr;
    QHash<QString, QString> prepared_;
    QString unprepared_;
    struct Queued
    {
        QString sql;
        Bound bound;
    };
    std::vector<Queued> queued_;
    std::vector<QByteArray> deferred_;
    QHash<quint64, std::pair<QString, QString>> origins_; // (table oid, column) -> names
    int lockTimeout_ = -1;
    int preparedCount_ = 0;
};

} // namespace store
