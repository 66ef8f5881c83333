#include "store/ServerConnection.h"

#include "store/Error.h"
#include "store/ServerSql.h"

#include <QHash>
#include <QRegularExpression>
#include <libpq-fe.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace store {

namespace {

    // Type numbers of the server's built-in types (pg_type.oid), fixed since
    // the first releases.
    enum : Oid {
        boolOid = 16,
        byteaOid = 17,
        int8Oid = 20,
        int2Oid = 21,
        int4Oid = 23,
        oidOid = 26,
        float4Oid = 700,
        float8Oid = 701,
        numericOid = 1700,
    };

    ServerConnection::PasswordPrompt &passwordPrompt()
    {
        static ServerConnection::PasswordPrompt prompt;
        return prompt;
    }

    // The password a connection text was last opened with after a question, so the program's
    // later connections to the same company do not ask again. Held in memory only.
    QHash<QString, QByteArray> &givenPasswords()
    {
        static QHash<QString, QByteArray> passwords;
        return passwords;
    }

    QString trimmed(const char *message)
    {
        return QString::fromUtf8(message).trimmed();
    }

    QByteArray textOf(const QVariant &value)
    {
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::Short:
            return QByteArray::number(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return QByteArray::number(value.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return QByteArray::number(value.toDouble(), 'g', 17);
        case QMetaType::QByteArray:
            return QByteArrayLiteral("\\x") + value.toByteArray().toHex();
        default:
            return value.toString().toUtf8();
        }
    }

    // Reals go as double precision, so that the server never reads 1.5
    // where it guessed an integer; integers and text go untyped, so that the
    // server reads them as whatever the column or function argument is, as
    // SQLite's affinity does. Where it can only guess (nullif($1, 0)), it
    // guesses a 32-bit integer: SQL that binds amounts there says
    // CAST(? AS BIGINT), which both dialects read alike.
    Oid typeOf(const QVariant &value)
    {
        switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return float8Oid;
        case QMetaType::QByteArray:
            return byteaOid;
        default:
            return 0;
        }
    }

    // A double precision value in the server's text: its words for the values that are not
    // finite are not QByteArray's, which would read them as 0 (an infinite quantity as none).
    double realOf(const QByteArray &text)
    {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok)
            return d;
        if (text == "Infinity")
            return std::numeric_limits<double>::infinity();
        if (text == "-Infinity")
            return -std::numeric_limits<double>::infinity();
        if (text == "NaN")
            return std::numeric_limits<double>::quiet_NaN();
        return d;
    }

    bool isLostState(const QString &state)
    {
        return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
            || state == QLatin1String("57P02") || state == QLatin1String("57P03");
    }

} // namespace

bool isConnectionText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return true;
    // The keyword form: "key=value" pairs; a directory never starts so.
    static const QRegularExpression keyword(
        QStringLiteral("^(host|hostaddr|port|dbname|user|service|sslmode|connect_timeout)\\s*="));
    return keyword.match(t).hasMatch();
}

QString serverNameOf(const QString &text)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return text;
    }
    QString host, port, db, user;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        const QString value = o->val ? QString::fromUtf8(o->val) : QString();
        if (qstrcmp(o->keyword, "host") == 0)
            host = value;
        else if (qstrcmp(o->keyword, "port") == 0)
            port = value;
        else if (qstrcmp(o->keyword, "dbname") == 0)
            db = value;
        else if (qstrcmp(o->keyword, "user") == 0)
            user = value;
    }
    PQconninfoFree(options);
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    if (port.isEmpty())
        port = QStringLiteral("5432");
    if (db.isEmpty())
        db = user;
    return QStringLiteral("%1:%2/%3").arg(host, port, db);
}

bool connectionTextHasPassword(const QString &text)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.trimmed().toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return false;
    }
    bool has = false;
    for (PQconninfoOption *o = options; o->keyword; ++o)
        has = has || (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val);
    PQconninfoFree(options);
    return has;
}

// ServerResult ----------------------------------------------------------------

ServerResult::ServerResult(pg_result *result)
    : result_(result, &PQclear)
{ }

int ServerResult::rowCount() const
{
    return result_ ? PQntuples(result_.get()) : 0;
}

int ServerResult::columnCount() const
{
    return result_ ? PQnfields(result_.get()) : 0;
}

bool ServerResult::isNull(int row, int column) const
{
    return PQgetisnull(result_.get(), row, column) != 0;
}

QVariant ServerResult::value(int row, int column) const
{
    PGresult *r = result_.get();
    if (PQgetisnull(r, row, column))
        return {};
    const char *text = PQgetvalue(r, row, column);
    const int length = PQgetlength(r, row, column);
    switch (PQftype(r, column)) {
    case boolOid:
        return QVariant(qint64(text[0] == 't' ? 1 : 0));
    case int2Oid:
    case int4Oid:
    case int8Oid:
    case oidOid:
        return QVariant(QByteArray::fromRawData(text, length).toLongLong());
    case float4Oid:
    case float8Oid:
        return QVariant(realOf(QByteArray::fromRawData(text, length)));
    case numericOid: {
        // sum() and avg() of integer columns come back as numeric: whole
        // values stay integers, as SQLite gives them.
        const QByteArray digits = QByteArray::fromRawData(text, length);
        bool whole = false;
        const qint64 n = digits.toLongLong(&whole);
        return whole ? QVariant(n) : QVariant(digits.toDouble());
    }
    case byteaOid: {
        size_t size = 0;
        unsigned char *bytes
            = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(data);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

QString ServerResult::columnName(int column) const
{
    return QString::fromUtf8(PQfname(result_.get(), column));
}

int ServerResult::changedRows() const
{
    return result_ ? QByteArray(PQcmdTuples(result_.get())).toInt() : 0;
}

// ServerConnection ------------------------------------------------------------

QByteArray ServerConnection::givenPassword(const QString &connectionText)
{
    return givenPasswords().value(connectionText);
}

void ServerConnection::setPasswordPrompt(PasswordPrompt prompt)
{
    passwordPrompt() = std::move(prompt);
}

ServerConnection::ServerConnection(const QString &connectionText)
    : text_(connectionText.trimmed())
    , server_(serverNameOf(text_))
{
    connect();
}

void ServerConnection::leavePipeline(pg_result *failure, pg_result *answer)
{
    if (PQexitPipelineMode(conn_))
        return;
    // Results are left unread: the connection can serve no other statement.
    PQclear(failure);
    PQclear(answer);
    PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
    checkConnected(); // throws code::connectionLost
}

ServerConnection::~ServerConnection()
{
    if (conn_)
        PQfinish(conn_);
}

void ServerConnection::connect()
{
    const QByteArray text = text_.toUtf8();
    // Our defaults first: what the connection text says overrides them; the
    // encoding comes last, since every text the store exchanges is UTF-8.
    std::vector<const char *> keys { "connect_timeout", "application_name", "dbname",
        "client_encoding" };
    std::vector<const char *> values { "10", "Velmora", text.constData(), "UTF8" };
    QByteArray password = givenPasswords().value(text_);
    bool remembered = !password.isNull();
    if (remembered) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    for (;;) {
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PGconn *conn = PQconnectdbParams(keys.data(), values.data(), 1);
        keys.pop_back();
        values.pop_back();
        if (PQstatus(conn) == CONNECTION_OK) {
            conn_ = conn;
            if (!password.isNull())
                givenPasswords().insert(text_, password);
            // The server's notices ("... does not exist, skipping") are
            // for people at a console; the store reports by its errors.
            PQsetNoticeProcessor(
                conn_, [](void *, const char *) {}, nullptr);
            break;
        }
        const QString reason = trimmed(PQerrorMessage(conn));
        const bool needsPassword = PQconnectionNeedsPassword(conn) && password.isNull();
        const bool refused = remembered && PQconnectionUsedPassword(conn);
        PQfinish(conn);
        if (refused) {
            // The password changed on the server since it was given: ask again.
            givenPasswords().remove(text_);
            remembered = false;
            password = QByteArray();
            keys.pop_back();
            values.pop_back();
            if (passwordPrompt())
                continue;
        }
        if (needsPassword && passwordPrompt()) {
            if (const std::optional<QString> given = passwordPrompt()(server_)) {
                password = given->toUtf8();
                keys.push_back("password");
                values.push_back(password.constData());
                continue;
            }
        }
        throw Error(
            code::notFound, QStringLiteral("无法连接数据库服务器 %1: %2").arg(server_, reason));
    }
    const QString host = QString::fromUtf8(PQhost(conn_));
    server_ = QStringLiteral("%1:%2/%3")
                  .arg(host, QString::fromUtf8(PQport(conn_)), QString::fromUtf8(PQdb(conn_)));
    prepared_.clear();
    deferred_.clear();
    if (lockTimeout_ >= 0)
        setLockTimeout(lockTimeout_);
}

bool ServerConnection::isConnected() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

int ServerConnection::backendPid() const
{
    return conn_ ? PQbackendPID(conn_) : 0;
}

bool ServerConnection::inFailedTransaction() const
{
    return conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

void ServerConnection::defer(const QString &command)
{
    deferred_.push_back(command.toUtf8());
}

bool ServerConnection::undefer(const QString &command)
{
    if (deferred_.empty() || deferred_.back() != command.toUtf8())
        return false;
    deferred_.pop_back();
    return true;
}

bool ServerConnection::inTransaction() const
{
    if (!conn_)
        return false;
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void ServerConnection::reconnect()
{
    if (isConnected())
        return;
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
    connect();
}

void ServerConnection::setLockTimeout(int ms)
{
    lockTimeout_ = ms;
    if (isConnected())
        execScript(QStringLiteral("SET lock_timeout = %1").arg(ms));
}

[[noreturn]] void ServerConnection::fail(pg_result *result, const QString &context)
{
    const QString state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    QString message = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    PQclear(result);
    if (message.isEmpty())
        message = trimmed(PQerrorMessage(conn_));
    if (PQstatus(conn_) != CONNECTION_OK || isLostState(state)) {
        prepared_.clear();
        deferred_.clear();
        throw Error(code::connectionLost,
            QStringLiteral("与数据库服务器 %1 的连接已断开，未提交的修改都没有写入。(%2)")
                .arg(server_, message));
    }
    if (state == QLatin1String("23505"))
        throw Error(code::keyViolation, QStringLiteral("键值重复: %1").arg(message));
    if (state == QLatin1String("23502"))
        throw Error(code::requiredField, message);
    if (state == QLatin1String("42P07"))
        throw Error(code::tableExists, message);
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01")
        || state == QLatin1String("40001"))
        throw Error(code::lockFailed,
            QStringLiteral("无法锁定帐套数据库: 另一任务正在更新 (%1)").arg(message));
    // A statement the server cut short: by its statement_timeout (the office's setting, or the
    // connection text's options) or an administrator's cancel. Named like the connection's other
    // failures; the server's own words after them say which.
    if (state == QLatin1String("57014"))
        throw Error(
            code::engine, QStringLiteral("数据库服务器 %1 取消了语句: %2").arg(server_, message));
    // Integer arithmetic that leaves 64 bits (a checked sum of amounts): SQLite's failure and
    // words, so that callers recognise it on either back end.
    if (state == QLatin1String("22003"))
        throw Error(code::engine, QStringLiteral("integer overflow (%1)").arg(message));
    if (state.startsWith(QLatin1String("22")))
        throw Error(code::invalidValue, message);
    if (context.isEmpty())
        throw Error(code::engine, message);
    throw Error(code::engine, QStringLiteral("%1 (%2)").arg(message, context));
}

QString ServerConnection::preparedKey(const QString &sql, const std::vector<Oid> &types)
{
    // The same text with values of other kinds is another statement: the
    // parameters' types are fixed when it is prepared.
    QString key;
    key.reserve(sql.size() + 1 + qsizetype(types.size()));
    key += sql;
    key += QChar(0);
    for (const Oid t : types)
        key += QChar(char16_t(t));
    return key;
}

QString ServerConnection::preparedName(const QString &sql, const std::vector<Oid> &types)
{
    QString key = preparedKey(sql, types);
    const auto it = prepared_.constFind(key);
    if (it != prepared_.constEnd())
        return *it;
    // Bounded like SQLite's cache: queries built from user choices vary.
    if (prepared_.size() >= 400) {
        execScript(QStringLiteral("DEALLOCATE ALL"));
        prepared_.clear();
    }
    unprepared_ = key;
    return QStringLiteral("s%1").arg(++preparedCount_);
}

ServerResult ServerConnection::execPipelined(const Bound &b, const QString &sql)
{
    const std::vector<QByteArray> commands = std::exchange(deferred_, {});
    const QByteArray name = b.name.toLatin1();
    if (!PQenterPipelineMode(conn_))
        fail(nullptr, sql);
    bool ok = true;
    for (const QByteArray &c : commands)
        ok = ok
            && PQsendQueryParams(conn_, c.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const bool preparing = !b.key.isEmpty();
    ok = ok
        && (!preparing
            || PQsendPrepare(conn_, name.constData(), sql.toUtf8().constData(), int(b.types.size()),
                b.types.data()));
    ok = ok
        && PQsendQueryPrepared(
            conn_, name.constData(), int(b.values.size()), b.values.data(), nullptr, nullptr, 0);
    ok = ok && PQpipelineSync(conn_);

    // Every result is read up to the sync's, so that the connection leaves pipeline mode idle.
    // The query whose results come: the commands, the preparing, the statement, in that order.
    const size_t statement = commands.size() + (preparing ? 1 : 0);
    PGresult *failure = nullptr;
    size_t failedQuery = 0;
    PGresult *answer = nullptr;
    size_t query = 0;
    for (bool synced = !ok; !synced;) {
        PGresult *r = PQgetResult(conn_);
        if (!r) {
            if (++query > statement + 1 || !isConnected())
                break;
            continue;
        }
        switch (PQresultStatus(r)) {
        case PGRES_PIPELINE_SYNC:
            synced = true;
            PQclear(r);
            break;
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK:
            if (query == statement) {
                PQclear(answer);
                answer = r;
            } else {
                // A statement prepared stays prepared whatever the transaction does.
                if (preparing && query + 1 == statement)
                    prepared_.insert(b.key, b.name);
                PQclear(r);
            }
            break;
        case PGRES_PIPELINE_ABORTED:
            PQclear(r);
            break;
        default:
            if (!failure) {
                failure = r;
                failedQuery = query;
            } else {
                PQclear(r);
            }
            break;
        }
    }
    leavePipeline(failure, answer);
    if (!ok || failure || !answer) {
        PQclear(answer);
        fail(failure,
            failedQuery < commands.size() ? QString::fromUtf8(commands[failedQuery]) : sql);
    }
    return ServerResult(answer);
}

void ServerConnection::checkConnected() const
{
    if (!isConnected())
        throw Error(code::connectionLost,
            QStringLiteral("与数据库服务器 %1 的连接已断开，未提交的修改都没有写入。")
                .arg(server_));
}

void ServerConnection::bindValues(Bound &b, const QVariantList &binds)
{
    b.texts.reserve(binds.size());
    b.values.reserve(binds.size());
    b.types.reserve(binds.size());
    for (const QVariant &v : binds) {
        b.types.push_back(typeOf(v));
        if (!v.isValid() || v.isNull()) {
            b.values.push_back(nullptr);
        } else {
            b.texts.push_back(textOf(v));
            b.values.push_back(b.texts.back().constData());
        }
    }
}

ServerConnection::Bound ServerConnection::bound(const QString &sql, const QVariantList &binds)
{
    Bound b;
    bindValues(b, binds);
    unprepared_.clear();
    b.name = preparedName(sql, b.types);
    b.key = std::exchange(unprepared_, QString());
    return b;
}

ServerResult ServerConnection::exec(const QString &sql, const QVariantList &binds)
{
    checkConnected();
    const Bound b = bound(sql, binds);
    if (!b.key.isEmpty() || !deferred_.empty())
        return execPipelined(b, sql);
    PGresult *r = PQexecPrepared(conn_, b.name.toLatin1().constData(), int(b.values.size()),
        b.values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r, sql);
    return ServerResult(r);
}

ServerResult ServerConnection::execInSavepoint(
    const QString &sql, const QVariantList &binds, const QString &savepoint)
{
    // One statement is a group of one: the same round trip, and a failure undone alone. Writes
    // already waiting go first, in their own group, so this one's failure is its own.
    if (hasQueued())
        sendQueued(savepoint);
    queue(sql, binds);
    return std::move(sendQueued(savepoint).front());
}

void ServerConnection::queue(const QString &sql, const QVariantList &binds)
{
    Queued q { sql, {} };
    bindValues(q.bound, binds);
    queued_.push_back(std::move(q));
}

std::vector<ServerResult> ServerConnection::sendQueued(const QString &savepoint)
{
    std::vector<Queued> writes = std::exchange(queued_, {});
    std::vector<ServerResult> results;
    if (writes.empty())
        return results;
    checkConnected();
    // Names first, outside the pipeline: a text new to the connection is
    // prepared in it once, before its first run.
    QHash<QString, QString> fresh; // key -> name, prepared in this round trip
    for (Queued &q : writes) {
        q.bound.key = preparedKey(q.sql, q.bound.types);
        if (!prepared_.contains(q.bound.key) && !fresh.contains(q.bound.key))
            fresh.insert(q.bound.key, QString());
    }
    // Bounded like SQLite's cache: queries built from user choices vary.
    if (!fresh.isEmpty() && prepared_.size() + fresh.size() > 400) {
        execScript(QStringLiteral("DEALLOCATE ALL"));
        prepared_.clear();
        for (Queued &q : writes)
            fresh.insert(q.bound.key, QString());
    }

    // What each query of the pipeline is, in the order sent.
    enum class Kind { Other, Prepare, Write };
    struct Sent
    {
        Kind kind;
        int write; // index into `writes` (Prepare, Write)
    };
    std::vector<Sent> sent;
    sent.reserve(writes.size() * 2 + 2 + deferred_.size());
    const QByteArray open = QStringLiteral("SAVEPOINT %1").arg(savepoint).toUtf8();
    const QByteArray release = QStringLiteral("RELEASE SAVEPOINT %1").arg(savepoint).toUtf8();
    const std::vector<QByteArray> commands = std::exchange(deferred_, {});
    if (!PQenterPipelineMode(conn_))
        fail(nullptr, writes.front().sql);
    bool ok = true;
    for (const QByteArray &c : commands) {
        ok = ok
            && PQsendQueryParams(conn_, c.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        sent.push_back({ Kind::Other, -1 });
    }
    ok = ok && PQsendQueryParams(conn_, open.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent.push_back({ Kind::Other, -1 });
    std::vector<QByteArray> names(writes.size());
    for (int i = 0; ok && i < int(writes.size()); ++i) {
        Bound &b = writes[size_t(i)].bound;
        auto it = fresh.find(b.key);
        if (it != fresh.end() && it->isEmpty()) {
            *it = QStringLiteral("s%1").arg(++preparedCount_);
            ok = PQsendPrepare(conn_, it->toLatin1().constData(),
                writes[size_t(i)].sql.toUtf8().constData(), int(b.types.size()), b.types.data());
            sent.push_back({ Kind::Prepare, i });
        }
        b.name = it != fresh.end() ? *it : prepared_.value(b.key);
        names[size_t(i)] = b.name.toLatin1();
        ok = ok
            && PQsendQueryPrepared(conn_, names[size_t(i)].constData(), int(b.values.size()),
                b.values.data(), nullptr, nullptr, 0);
        sent.push_back({ Kind::Write, i });
    }
    ok = ok
        && PQsendQueryParams(conn_, release.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent.push_back({ Kind::Other, -1 });
    ok = ok && PQpipelineSync(conn_);

    // Every result is read up to the sync's, whatever happened, so that the
    // connection leaves pipeline mode idle. The first failure is kept.
    results.resize(writes.size());
    PGresult *failure = nullptr;
    int failed = 0; // the write that failed, or whose preparing did
    size_t query = 0;
    for (bool synced = !ok; !synced;) {
        PGresult *r = PQgetResult(conn_);
        if (!r) {
            // The end of one query's results.
            if (++query > sent.size() || !isConnected())
                break;
            continue;
        }
        const Sent what = query < sent.size() ? sent[query] : Sent { Kind::Other, -1 };
        switch (PQresultStatus(r)) {
        case PGRES_PIPELINE_SYNC:
            synced = true;
            PQclear(r);
            break;
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK:
            // A statement prepared stays prepared whatever the transaction does.
            if (what.kind == Kind::Prepare) {
                const Bound &b = writes[size_t(what.write)].bound;
                prepared_.insert(b.key, b.name);
                PQclear(r);
            } else if (what.kind == Kind::Write) {
                results[size_t(what.write)] = ServerResult(r);
            } else {
                PQclear(r);
            }
            break;
        case PGRES_PIPELINE_ABORTED:
            PQclear(r);
            break;
        default:
            if (!failure) {
                failure = r;
                failed = std::max(what.write, 0);
            } else {
                PQclear(r);
            }
            break;
        }
    }
    leavePipeline(failure);
    if (!ok || failure) {
        if (isConnected() && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
            try {
                execScript(QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1")
                               .arg(savepoint));
            } catch (const Error &) { }
        }
        fail(failure, writes[size_t(failed)].sql);
    }
    return results;
}

QList<ServerConnection::Column> ServerConnection::describe(const QString &sql)
{
    checkConnected();
    if (!deferred_.empty())
        execScript(QString());
    PGresult *r = PQprepare(conn_, "", sql.toUtf8().constData(), 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r, sql);
    PQclear(r);
    r = PQdescribePrepared(conn_, "");
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r, sql);
    const ServerResult description(r);
    QList<Column> columns;
    for (int i = 0; i < description.columnCount(); ++i) {
        Column c { description.columnName(i), {}, {} };
        const Oid table = PQftable(r, i);
        const int field = PQftablecol(r, i);
        if (table != 0 && field > 0) {
            const quint64 key = (quint64(table) << 16) | quint64(field);
            auto it = origins_.constFind(key);
            if (it == origins_.constEnd()) {
                const ServerResult names
                    = exec(QStringLiteral(
                               "SELECT c.relname, a.attname FROM pg_attribute a JOIN pg_class c"
                               " ON c.oid = a.attrelid WHERE a.attrelid = $1 AND a.attnum = $2"),
                        { qint64(table), field });
                it = origins_.insert(key,
                    names.rowCount()
                        ? std::pair(names.value(0, 0).toString(), names.value(0, 1).toString())
                        : std::pair(QString(), QString()));
            }
            c.table = it->first;
            c.origin = it->second;
        }
        columns.append(c);
    }
    return columns;
}

void ServerConnection::execScript(const QString &sql)
{
    checkConnected();
    QByteArray text;
    for (const QByteArray &c : std::exchange(deferred_, {}))
        text += c + "; ";
    text += sql.toUtf8();
    PGresult *r = PQexec(conn_, text.constData());
    const ExecStatusType status = PQresultStatus(r);
    // A script of no statement does nothing, as it does on SQLite; the server answers it with
    // an empty-query status of its own.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        fail(r, sql.left(200));
    PQclear(r);
}

} // namespace store
