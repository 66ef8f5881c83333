/*
 * Runs the store's SQL on PostgreSQL while keeping SQLite's ways with rowids, change counts and
 * failed statements. A statement takes its translated and classified text from the backend's
 * cache, and its first step() sends it as a read, as a write under a savepoint, or into the queue.
 * Statements and backend share the last rowid, the change count and the flag that makes a commit
 * notify other sessions. Since queued writes and deferred savepoints wait in the connection, the
 * order of flushing matters throughout, and transaction levels must be closed in the reverse order
 * of their opening.
 */
#include "store/ServerBackend.h"

#include "store/Error.h"
#include "store/Schema.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace store {

namespace {

    // The company's write lock: an advisory lock of the transaction, beside
    // the locks of ServerLocks (which sit below 2^40 above their prefix).
    constexpr qint64 writeLockKey = (qint64(0x5645) << 48) - 1;
    constexpr const char *changesChannel = "velmora_changes";

    // Skips leading blanks and opening parentheses, so "( (select 1)" gives SELECT. A text that
    // starts with anything else, such as a comment, gives an empty string, which writes() counts
    // as a write.
    QString firstWord(const QString &sql)
    {
        static const QRegularExpression word(QStringLiteral("^\\s*(?:\\(\\s*)*([A-Za-z]+)"));
        return word.match(sql).captured(1).toUpper();
    }

    bool writes(const QString &sql)
    {
        const QString w = firstWord(sql);
        if (w == u"SELECT" || w == u"VALUES" || w == u"SHOW" || w == u"EXPLAIN")
            return false;
        // A WITH may lead to a query or to a change, so the whole text is searched. One of the
        // words inside a string literal also makes it a write, which costs a savepoint and a
        // notification but loses nothing.
        if (w == u"WITH") {
            static const QRegularExpression change(QStringLiteral("\\b(INSERT|UPDATE|DELETE)\\b"),
                QRegularExpression::CaseInsensitiveOption);
            return change.match(sql).hasMatch();
        }
        return true;
    }

} // namespace

// ServerStatement -------------------------------------------------------------

ServerStatement::ServerStatement(ServerBackend &backend, const QString &sql)
    : backend_(backend)
    , sql_(sql)
    , text_(backend.translated(sql))
{
    // The slots start as invalid values, which the connection sends as NULL, so a parameter nobody
    // binds is NULL.
    binds_.resize(text_->server.names.size());
}

QVariant ServerStatement::boundForm(int index, const QVariant &value) const
{
    // A null skips the conversion, because toString() would turn it into an empty pattern instead
    // of leaving it NULL.
    if (text_->server.globs.value(index - 1) && value.isValid() && !value.isNull())
        return globToRegex(value.toString());
    return value;
}

void ServerStatement::bind(int index, const QVariant &value)
{
    if (index < 1 || index > binds_.size())
        throw Error(
            code::unknownName, QStringLiteral("SQL 语句没有第 %1 个参数: %2").arg(index).arg(sql_));
    binds_[index - 1] = boundForm(index, value);
}

bool ServerStatement::bindNamed(const QString &name, const QVariant &value)
{
    const QString key = QLatin1Char(':') + name;
    const QStringList &names = text_->server.names;
    bool found = false;
    // One name can stand at several positions, so the loop goes on after a match and fills each of
    // them.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i] == key) {
            binds_[i] = boundForm(i + 1, value);
            found = true;
        }
    }
    return found;
}

QString ServerStatement::parameterName(int index) const
{
    const QStringList &names = text_->server.names;
    return index >= 1 && index <= names.size() ? names[index - 1] : QString();
}

bool ServerStatement::step()
{
    if (!ran_) {
        // Set before the statement runs: after a failure, another step() finds no rows instead of
        // running it a second time. Only reset() allows a new run.
        ran_ = true;
        row_ = -1;
        const ServerStatementText &t = *text_;
        // A queued write has no result yet. Its change count and rowid are recorded by
        // flushQueued(), and an error in it surfaces there, not here.
        if (t.queueable && backend_.queueing_ && backend_.connection_.inTransaction()) {
            backend_.queue(t, binds_);
            return false;
        }
        result_ = t.readOnly ? backend_.run(t.server.text, binds_)
                             : backend_.runWrite(t.server.text, binds_);
        if (!t.readOnly && !t.temporary)
            backend_.noteWrite(backend_.connection_.inTransaction());
        backend_.lastChanged_ = t.readOnly ? backend_.lastChanged_ : result_.changedRows();
        // The rowids are for the backend, not the caller. An INSERT that made rows 11, 12 and 13
        // leaves 13 in lastRowid_, then the result is emptied so that step() returns false. An
        // INSERT that made no row keeps the earlier rowid.
        if (t.returnsRowid) {
            const int rows = result_.rowCount();
            if (rows > 0)
                backend_.lastRowid_ = result_.value(rows - 1, 0).toLongLong();
            result_ = ServerResult();
        }
    }
    // row_ goes from -1 to 0 at the first call, so a result of two rows answers true, true, false.
    ++row_;
    return row_ < result_.rowCount();
}

void ServerStatement::reset()
{
    ran_ = false;
    row_ = -1;
    result_ = ServerResult();
}

void ServerStatement::clearBindings()
{
    // The list keeps its length, which bind() uses as the range of valid indexes.
    for (QVariant &v : binds_)
        v = QVariant();
}

const QList<ServerConnection::Column> &ServerStatement::description() const
{
    if (!described_) {
        // A table created by a write still in the queue must exist on the server before a
        // statement that names it can be described.
        backend_.flushQueued();
        described_ = backend_.connection_.describe(text_->server.text);
    }
    return *described_;
}

int ServerStatement::columnCount() const
{
    return ran_ && !text_->returnsRowid ? result_.columnCount() : int(description().size());
}

QVariant ServerStatement::column(int index) const
{
    return result_.value(row_, index);
}

// A NULL reads as 0 here; columnIsNull() tells the two apart.
qint64 ServerStatement::columnInt64(int index) const
{
    return result_.value(row_, index).toLongLong();
}

bool ServerStatement::columnIsNull(int index) const
{
    return result_.isNull(row_, index);
}

QString ServerStatement::columnName(int index) const
{
    return ran_ && !text_->returnsRowid ? result_.columnName(index)
                                        : description().value(index).name;
}

// Asks the description even after the run, since the result carries no table names here. The first
// call may cost round trips; a column that is no plain table field gives an empty name.
QString ServerStatement::columnTable(int index) const
{
    return description().value(index).table;
}

QString ServerStatement::columnOrigin(int index) const
{
    return description().value(index).origin;
}

// ServerBackend ----------------------------------------------------------------

ServerBackend::ServerBackend(const QString &connectionText, int busyTimeout)
    : connection_(connectionText)
    , busyTimeout_(busyTimeout)
{
    // The connection is already open at this point, but locks_ is still empty, so the whole
    // session setup runs.
    ensureConnected();
}

// Members go in reverse order of declaration, so locks_ is destroyed before the connection it was
// built on.
ServerBackend::~ServerBackend() = default;

void ServerBackend::ensureConnected()
{
    if (locks_ && connection_.isConnected())
        return;
    // Does nothing on a live connection. The steps after it belong to the server session, so a new
    // session needs them all again: the timeout that bounds lock waits, the LISTEN, and the
    // company lock.
    connection_.reconnect();
    connection_.setLockTimeout(busyTimeout_);
    connection_.execScript(QStringLiteral("LISTEN %1").arg(QLatin1String(changesChannel)));
    locks_ = std::make_unique<ServerLocks>(connection_);
    locks_->setBusyTime(std::chrono::milliseconds(busyTimeout_));
    // While a pack holds the company no copy touches it.
    locks_->lockCompany(LockMode::Shared);
}

void ServerBackend::connectionLost()
{
    if (locks_)
        locks_->connectionLost();
}

std::shared_ptr<const ServerStatementText> ServerBackend::translated(const QString &sql)
{
    if (const auto it = translations_.constFind(sql); it != translations_.constEnd())
        return *it;
    auto t = std::make_shared<ServerStatementText>();
    t->server = toServerSql(sql);
    t->readOnly = !writes(sql);
    // Found anywhere in the text, the word keeps the statement out of the queue, because its
    // caller may want to read the rows.
    const bool ownReturning = sql.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive);
    // An INSERT answers with the rowid of its rows, which lastInsertRowid()
    // gives, as SQLite's does.
    if (firstWord(sql) == u"INSERT" && !ownReturning) {
        // This requires a rowid column in the table of each INSERT that comes through here without
        // its own RETURNING.
        t->server.text += QLatin1String(" RETURNING rowid");
        t->returnsRowid = true;
    }
    // A query's snapshot is a temporary table no other copy sees.
    static const QRegularExpression temporary(
        QStringLiteral("\\bTEMP\\b|\\bpg_temp\\."), QRegularExpression::CaseInsensitiveOption);
    t->temporary = !t->readOnly && temporary.match(sql).hasMatch();
    t->queueable = !t->readOnly && !ownReturning;
    // Bounded: queries built from user choices vary.
    if (translations_.size() >= 400)
        translations_.clear();
    // Clearing the cache does not disturb existing statements, since each holds its text by shared
    // pointer.
    translations_.insert(sql, t);
    return t;
}

void ServerBackend::queue(const ServerStatementText &t, const QVariantList &binds)
{
    // The check comes before the append, so the 65th write sends the first 64 and then waits
    // alone.
    if (int(queuedRowids_.size()) >= queuedWritesMax)
        flushQueued();
    connection_.queue(t.server.text, binds);
    // Entries match the connection's queue one for one; flushQueued() pairs them with the results
    // by position.
    queuedRowids_.push_back(t.returnsRowid);
    if (!t.temporary)
        noteWrite(true);
}

void ServerBackend::queueWrites(bool on)
{
    // Switching off sends nothing. Writes already waiting go with the next flush.
    queueing_ = on;
}

void ServerBackend::flushQueued()
{
    if (!connection_.hasQueued())
        return;
    // Emptied before sending, because the connection gives up its queue even when the send fails,
    // and the two lists must stay in step.
    const std::vector<bool> rowids = std::exchange(queuedRowids_, {});
    std::vector<ServerResult> results;
    try {
        results = connection_.sendQueued(QStringLiteral("velmora_queued"));
    } catch (const Error &e) {
        if (e.code() == code::connectionLost)
            connectionLost();
        throw;
    }
    // Replays the results in order, as if each write had just run: an INSERT that made rowid 7
    // followed by an UPDATE of 3 rows leaves 7 and 3.
    for (size_t i = 0; i < results.size(); ++i) {
        lastChanged_ = results[i].changedRows();
        const int rows = results[i].rowCount();
        if (rowids[i] && rows > 0)
            lastRowid_ = results[i].value(rows - 1, 0).toLongLong();
    }
}

qint64 ServerBackend::lastInsertRowid()
{
    flushQueued();
    return lastRowid_;
}

int ServerBackend::changedRows()
{
    flushQueued();
    return lastChanged_;
}

ServerResult ServerBackend::run(const QString &sql, const QVariantList &binds)
{
    // A read must see the writes queued before it. The call stands outside the try since it
    // handles a lost connection itself.
    flushQueued();
    try {
        return connection_.exec(sql, binds);
    } catch (const Error &e) {
        if (e.code() == code::connectionLost)
            connectionLost();
        throw;
    }
}

ServerResult ServerBackend::runWrite(const QString &sql, const QVariantList &binds)
{
    if (!connection_.inTransaction())
        return run(sql, binds);
    // execInSavepoint() would send waiting writes too, but would drop their results, leaving
    // queuedRowids_ out of step and the rowid and count unrecorded.
    flushQueued();
    // A failed statement aborts the server's whole transaction, where SQLite
    // undoes the statement alone and lets the transaction go on (a caller
    // that catches a key violation and writes otherwise); a savepoint around
    // each write keeps SQLite's behaviour. It travels with the statement, so
    // it costs no round trip of its own.
    try {
        return connection_.execInSavepoint(sql, binds, QStringLiteral("velmora_statement"));
    } catch (const Error &e) {
        if (e.code() == code::connectionLost)
            connectionLost();
        throw;
    }
}

int ServerBackend::exec(const QString &sql, const QVariantList &binds)
{
    ServerStatement st(*this, sql);
    // Surplus values are ignored, and parameters without a value stay NULL.
    for (int i = 0; i < binds.size() && i < st.parameterCount(); ++i)
        st.bind(i + 1, binds[i]);
    st.step();
    // changedRows() flushes, so a write made through here reaches the server before the return
    // even while queueing is on. A read returns 0, not the count of an earlier write.
    return st.isReadOnly() ? 0 : changedRows();
}

// The script is not classified as step() does it, so wrote_ and lastChanged_ stay as they are. No
// savepoint surrounds it either: a failure inside a transaction aborts that transaction.
void ServerBackend::execScript(const QString &sql)
{
    flushQueued();
    try {
        connection_.execScript(toServerSql(sql).text);
    } catch (const Error &e) {
        if (e.code() == code::connectionLost)
            connectionLost();
        throw;
    }
}

bool ServerBackend::tableExists(const QString &table)
{
    static const QString sql
        = QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"
                         " AND tablename = lower($1)");
    return run(sql, { Schema::baseName(table) }).rowCount() > 0;
}

void ServerBackend::setBusyTimeout(int ms)
{
    // Kept even while disconnected, for ensureConnected() to apply to the next session.
    busyTimeout_ = ms;
    if (locks_)
        locks_->setBusyTime(std::chrono::milliseconds(ms));
    if (connection_.isConnected())
        connection_.setLockTimeout(ms);
}

void ServerBackend::savepointCommand(const QString &command)
{
    // Writes queued before the command go before it.
    flushQueued();
    // Nobody reads a savepoint's answer: it goes with the next statement, or not at all when
    // the level ends before one. An aborted transaction hears at once, as without the waiting.
    if (connection_.inTransaction() && !connection_.inFailedTransaction())
        connection_.defer(command);
    else
        execScript(command);
}

void ServerBackend::begin(int level)
{
    // Level 2 opens sp1 and level 3 opens sp2; commit() and rollback() derive the same names.
    if (level > 1) {
        savepointCommand(QStringLiteral("SAVEPOINT sp%1").arg(level - 1));
        return;
    }
    // Only the outermost level may reconnect, as a new session would know nothing of an open
    // transaction.
    ensureConnected();
    wrote_ = false;
    connection_.dropDeferred();
    // The transaction and its write lock in one round trip.
    static const QString beginLocked
        = QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1)").arg(writeLockKey);
    try {
        connection_.execScript(beginLocked);
    } catch (const Error &e) {
        if (e.code() == code::connectionLost)
            connectionLost();
        // When the wait for the lock fails, BEGIN has already succeeded, so the aborted
        // transaction must be closed before the error goes on.
        rollback(1);
        throw;
    } catch (...) {
        rollback(1);
        throw;
    }
}

void ServerBackend::commit(int level)
{
    if (level > 1) {
        // Must precede undefer(): waiting writes carry the deferred SAVEPOINT to the server, and
        // it then needs a RELEASE. With no writes it is still the last deferred command and is
        // simply taken back.
        flushQueued();
        // A savepoint that never reached the server has nothing to release.
        if (!connection_.undefer(QStringLiteral("SAVEPOINT sp%1").arg(level - 1)))
            savepointCommand(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(level - 1));
        return;
    }
    // The notification goes out with the commit, or not at all.
    execScript(wrote_ ? QStringLiteral("NOTIFY %1; COMMIT").arg(QLatin1String(changesChannel))
                      : QStringLiteral("COMMIT"));
    wrote_ = false;
}

void ServerBackend::rollback(int level) noexcept
{
    // Queued writes belong to the innermost level (a savepoint sends them).
    connection_.dropQueued();
    queuedRowids_.clear();
    if (level <= 1)
        connection_.dropDeferred();
    if (!connection_.isConnected())
        return;
    try {
        // ROLLBACK TO keeps the savepoint itself in place, hence the RELEASE after it.
        if (level > 1) {
            // Nothing was written since a savepoint that never reached the server.
            if (!connection_.undefer(QStringLiteral("SAVEPOINT sp%1").arg(level - 1)))
                connection_.execScript(
                    QStringLiteral("ROLLBACK TO SAVEPOINT sp%1; RELEASE SAVEPOINT sp%1")
                        .arg(level - 1));
        } else if (connection_.inTransaction()) {
            connection_.execScript(QStringLiteral("ROLLBACK"));
        }
    } catch (const Error &) {
        // Lost on the way: the server rolled back what was open.
    }
}

void ServerBackend::noteWrite(bool inTransaction)
{
    // Inside a transaction a flag is enough, so many writes cause one notification. Outside, the
    // write is already committed and is announced at once.
    if (inTransaction) {
        wrote_ = true;
        return;
    }
    execScript(QStringLiteral("NOTIFY %1").arg(QLatin1String(changesChannel)));
}

bool ServerBackend::othersWaitToWrite() noexcept
{
    if (!connection_.isConnected())
        return false;
    // The advisory lock of a bigint key shows its high and low halves as
    // classid and objid.
    static const QString sql = QStringLiteral(
        "SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"
        " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"
        " AND classid = $1::bigint::oid AND objid = $2::bigint::oid AND objsubid = 1 LIMIT 1");
    try {
        // The key is 0x5644FFFFFFFFFFFF, so the halves are 0x5644FFFF and 0xFFFFFFFF. Going
        // through quint64 keeps both non-negative.
        return connection_
                   .exec(sql,
                       { qint64(quint64(writeLockKey) >> 32),
                           qint64(quint64(writeLockKey) & 0xffffffffu) })
                   .rowCount()
            > 0;
    } catch (const Error &e) {
        if (e.code() == code::connectionLost)
            connectionLost();
        return false;
    } catch (...) {
        return false;
    }
}

bool ServerBackend::externalChanges()
{
    PGconn *conn = connection_.handle();
    if (!conn || !connection_.isConnected())
        return false;
    PQconsumeInput(conn);
    bool changed = false;
    const int self = connection_.backendPid();
    // Reads on after a foreign notification, so that the next call reports only newer ones. This
    // session listens to its own channel too: with pid 100, notifications from 100 and 200 give
    // true, from 100 alone false.
    while (PGnotify *n = PQnotifies(conn)) {
        changed = changed || n->be_pid != self;
        PQfreemem(n);
    }
    return changed;
}

} // namespace store
