#include "store/Company.h"

#include "store/AutoInc.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "store/ServerCompany.h"
#include "store/ServerConnection.h"
#include "store/Sql.h"
#include "store/Transaction.h"

#include <QFile>

namespace store {

bool isCompanyDirectory(const QString &dir)
{
    if (isConnectionText(dir)) {
        if (const DatabasePtr db = Database::find(dir))
            return isServerCompany(*db->serverConnection());
        try {
            ServerConnection connection(dir);
            return isServerCompany(connection);
        } catch (const Error &) {
            return false;
        }
    }
    return !Database::companyFile(dir).isEmpty();
}

void createCompanyTables(const QString &dir)
{
    if (isConnectionText(dir)) {
        // One transaction on the server; see createServerCompanyTables.
        const DatabasePtr db = Database::openOrCreate(dir);
        createServerCompanyTables(*db->serverConnection());
        return;
    }
    const Schema &schema = Schema::company();
    bool created = false;
    DatabasePtr db = Database::openOrCreate(dir, &created);
    const QString path = db->filePath();
    try {
        Transaction tx(*db);
        for (const QString &name : Schema::creationOrder()) {
            if (db->tableExists(name))
                throw Error(code::tableExists, QStringLiteral("表 '%1' 已经存在").arg(name));
        }
        db->execScript(sql::createAutoIncTable());
        for (const QString &name : Schema::creationOrder()) {
            const TableDef &t = *schema.table(name);
            db->execScript(sql::createTable(t));
            for (const QString &ix : sql::createIndexes(t))
                db->execScript(ix);
            if (t.autoIncField() >= 0)
                setLastAutoInc(*db, t.name, 0);
        }
        tx.commit();
    } catch (...) {
        if (created && db.use_count() == 1) {
            db.reset();
            for (const char *suffix : { "", "-wal", "-shm" })
                QFile::remove(path + QLatin1String(suffix));
        }
        throw;
    }
}

} // namespace store
