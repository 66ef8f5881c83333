#include "store/Company.h"

#include "store/AutoInc.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "store/ServerCompany.h"
#include "store/ServerConnection.h"
#include "store/Sql.h"
#include "store/Transaction.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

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

namespace {

    // The whole schema as one script of one transaction.
    QString schemaScript()
    {
        const Schema &schema = Schema::company();
        QStringList script { QStringLiteral("BEGIN IMMEDIATE"), sql::createAutoIncTable() };
        for (const QString &name : Schema::creationOrder()) {
            const TableDef &t = *schema.table(name);
            script.append(sql::createTable(t));
            script.append(sql::createIndexes(t));
            if (t.autoIncField() >= 0)
                script.append(QStringLiteral("INSERT INTO %1 (TableName, LastValue) VALUES (%2, 0)")
                                  .arg(sql::quote(QLatin1String(sql::autoIncTable)),
                                      QLatin1Char('\'') + t.name + QLatin1Char('\'')));
        }
        script.append(QStringLiteral("COMMIT"));
        return script.join(QStringLiteral(";\n"));
    }

    [[noreturn]] void creationFailed(const QString &path, const QString &why)
    {
        throw Error(code::engine,
            QStringLiteral("无法创建帐套文件 '%1': %2").arg(QDir::toNativeSeparators(path), why));
    }

    // Builds the company file under a name of its own and renames it into place when it is
    // complete, so a kill or a full disk during creation never leaves a "company.DAT" that is
    // not a company.
    void buildCompanyFile(const QString &dir)
    {
        const QString target = QDir(dir).filePath(QLatin1String(Database::fileName));
        const QString temp = target + QStringLiteral(".creating");
        const auto removeTemp = [&] {
            for (const char *suffix : { "", "-journal" })
                QFile::remove(temp + QLatin1String(suffix));
        };
        removeTemp(); // left by a creation that was killed
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        QString why;
        if (rc == SQLITE_OK) {
            char *message = nullptr;
            rc = sqlite3_exec(db, schemaScript().toUtf8().constData(), nullptr, nullptr, &message);
            if (message) {
                why = QString::fromUtf8(message);
                sqlite3_free(message);
            }
        } else {
            why = QString::fromUtf8(sqlite3_errstr(rc));
        }
        if (rc != SQLITE_OK && why.isEmpty())
            why = QString::fromUtf8(sqlite3_errstr(rc));
        if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
            rc = SQLITE_ERROR;
            why = QStringLiteral("cannot close");
        }
        if (rc != SQLITE_OK) {
            removeTemp();
            creationFailed(target, why);
        }
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData())
            != 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            removeTemp();
            creationFailed(target, why);
        }
    }

} // namespace

void createCompanyTables(const QString &dir)
{
    if (isConnectionText(dir)) {
        // One transaction on the server; see createServerCompanyTables.
        const DatabasePtr db = Database::openOrCreate(dir);
        createServerCompanyTables(*db->serverConnection());
        return;
    }
    if (!QDir(dir).exists())
        throw Error(code::notFound, QStringLiteral("目录 '%1' 不存在").arg(dir));
    if (!isCompanyDirectory(dir)) {
        buildCompanyFile(dir);
        Database::open(dir);
        return;
    }
    // An existing file: a company already made is refused table by table; a database of some
    // other program is refused when it is opened.
    const DatabasePtr db = Database::open(dir);
    for (const QString &name : Schema::creationOrder()) {
        if (db->tableExists(name))
            throw Error(code::tableExists, QStringLiteral("表 '%1' 已经存在").arg(name));
    }
    throw Error(code::tableExists, QStringLiteral("帐套文件已经存在"));
}

} // namespace store
