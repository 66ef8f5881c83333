/*
 * Rebuilds the indexes or storage of one table, or of every table in a company's schema, on the
 * PostgreSQL server. Each entry point builds a Session, which refuses a company in use, connects,
 * checks that a company is there and takes the company lock exclusively. The table names then come
 * from the server's catalog, and one maintenance statement is run for each. The lock lasts as long
 * as the Session, so leaving the function, normally or by an exception, ends it.
 */
#include "store/ServerMaintenance.h"

#include "store/Database.h"
#include "store/Error.h"
#include "store/LockError.h"
#include "store/Schema.h"
#include "store/ServerCompany.h"
#include "store/ServerConnection.h"
#include "store/ServerLocks.h"
#include "store/Sql.h"

#include <memory>

namespace store::server {

namespace {

    // A connection of its own to a company nobody else has open, holding the
    // company lock exclusively for as long as it lives.
    class Session
    {
    public:
        // The order of the checks decides which error the caller gets: use within this process is
        // found before anything is opened and gives invalidUse, not LockError. If a later step
        // throws, the members built so far are destroyed, which closes the connection.
        explicit Session(const QString &text)
        {
            if (const DatabasePtr open = Database::find(text); open && open->isOpen())
                throw Error(code::invalidUse,
                    QStringLiteral("帐套 '%1' 仍在使用中: 修复或整理前必须关闭它的所有表")
                        .arg(serverNameOf(text)));
            connection_ = std::make_unique<ServerConnection>(text);
            if (!isServerCompany(*connection_))
                throw Error(code::notFound,
                    QStringLiteral("数据库 '%1' 中没有帐套").arg(connection_->serverName()));
            locks_ = std::make_unique<ServerLocks>(*connection_);
            // Tried last, because the lock belongs to the connection's session and means nothing
            // until a company is known to be there.
            if (!locks_->tryExclusiveCompany())
                throw LockError::forCompany();
        }

        // Locks go with the session when the connection closes.
        ~Session() = default;
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;

        ServerConnection &connection() { return *connection_; }

        // The table's name on the server; code::notFound when the company lacks it.
        QString requireTable(const TableDef &def)
        {
            // The name is bound as a parameter and lowered by the server, because tables are kept
            // there under lower-case names.
            const ServerResult r = connection_->exec(
                QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname ="
                               " current_schema() AND tablename = lower($1)"),
                { def.name });
            if (r.rowCount() == 0)
                throw Error(code::notFound, QStringLiteral("表 '%1' 不存在").arg(def.name));
            // Quoting stops the server from folding letter case, so the name must be lowered here:
            // JVCtl becomes "jvctl".
            return sql::quote(def.name.toLower());
        }

        // The store's tables in the company's database, its own included.
        QStringList tables()
        {
            // These names come back exactly as stored, so callers quote them without lowering
            // them.
            const ServerResult r = connection_->exec(
                QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname ="
                               " current_schema() ORDER BY tablename"));
            QStringList out;
            for (int i = 0; i < r.rowCount(); ++i)
                out.append(r.value(i, 0).toString());
            return out;
        }

    private:
        // The locks go first, giving back their holds while the connection is there.
        std::unique_ptr<ServerConnection> connection_;
        std::unique_ptr<ServerLocks> locks_;
    };

    const TableDef &definition(const QString &table)
    {
        return Schema::company().tableOrThrow(table);
    }

} // namespace

bool repairTable(const QString &connectionText, const QString &table, RepairReport *report)
{
    // Looked up before the Session is built, so a table the schema does not know fails without a
    // connection or a lock.
    const TableDef &def = definition(table);
    Session s(connectionText);
    s.connection().execScript(QStringLiteral("REINDEX TABLE %1").arg(s.requireTable(def)));
    if (report)
        *report = {};
    // REINDEX saves no rows, so the answer is false and the report is reset to its default state.
    return false;
}

QStringList repairCompany(const QString &connectionText, RepairReport *report)
{
    Session s(connectionText);
    for (const QString &table : s.tables())
        s.connection().execScript(QStringLiteral("REINDEX TABLE %1").arg(sql::quote(table)));
    if (report)
        *report = {};
    return {};
}

void optimiseTable(const QString &connectionText, const QString &table)
{
    const TableDef &def = definition(table);
    Session s(connectionText);
    s.connection().execScript(QStringLiteral("VACUUM (FULL, ANALYZE) %1").arg(s.requireTable(def)));
}

void optimiseCompany(const QString &connectionText)
{
    Session s(connectionText);
    // One statement for each table: VACUUM cannot run inside a transaction block, so the loop must
    // not be wrapped in one.
    for (const QString &table : s.tables())
        s.connection().execScript(
            QStringLiteral("VACUUM (FULL, ANALYZE) %1").arg(sql::quote(table)));
}

} // namespace store::server
