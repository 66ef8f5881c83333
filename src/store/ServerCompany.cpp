/*
 * Recognises a company database on the server and creates the tables of a new one. Creation builds
 * the whole script from the schema first, then checks that none of the tables exists, and only
 * then sends the script as a single transaction.
 */
#include "store/ServerCompany.h"

#include "store/Error.h"
#include "store/Schema.h"
#include "store/ServerConnection.h"
#include "store/Sql.h"

namespace store {

namespace {

    bool serverTableExists(ServerConnection &connection, const QString &table)
    {
        // Only the connection's current schema counts, so a table of the same name in another
        // schema is not found.
        static const QString sql = QStringLiteral(
            "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"
            " AND tablename = lower($1)");
        return connection.exec(sql, { Schema::baseName(table) }).rowCount() > 0;
    }

} // namespace

bool isServerCompany(ServerConnection &connection)
{
    return serverTableExists(connection, QStringLiteral("Company"));
}

void createServerCompanyTables(ServerConnection &connection)
{
    const Schema &schema = Schema::company();
    // Everything goes to the server in one script, one round trip.
    QStringList script { QStringLiteral("BEGIN"), sql::createNoCaseCollation(),
        // SQLite's ifnull, which the translated query texts use.
        QStringLiteral("CREATE OR REPLACE FUNCTION ifnull(anycompatible, anycompatible)"
                       " RETURNS anycompatible LANGUAGE sql IMMUTABLE"
                       " AS 'SELECT coalesce($1, $2)'"),
        sql::createAutoIncTable(Dialect::server) };
    // Each name in the creation order must be known to the schema, since the lookup's pointer is
    // used unchecked.
    for (const QString &name : Schema::creationOrder()) {
        const TableDef &t = *schema.table(name);
        script.append(sql::createTable(t, Dialect::server));
        script.append(sql::createIndexes(t, Dialect::server));
        if (t.autoIncField() >= 0)
            script.append(QStringLiteral("INSERT INTO %1 (tablename, lastvalue) VALUES ('%2', 0)")
                              .arg(sql::quote(QLatin1String(sql::autoIncTable)), t.name));
    }
    script.append(QStringLiteral("COMMIT"));

    // Checked before anything is sent, so that the error can name the table; this costs one query
    // per table.
    for (const QString &name : Schema::creationOrder()) {
        if (serverTableExists(connection, name))
            throw Error(code::tableExists, QStringLiteral("表 '%1' 已经存在").arg(name));
    }
    try {
        connection.execScript(script.join(QLatin1String(";\n")));
    } catch (...) {
        // A script that fails part way leaves its transaction open and aborted.
        if (connection.isConnected() && connection.inTransaction()) {
            // An error of the ROLLBACK is swallowed so that the caller gets the one that stopped
            // the script.
            try {
                connection.execScript(QStringLiteral("ROLLBACK"));
            } catch (const Error &) { }
        }
        throw;
    }
}

} // namespace store
