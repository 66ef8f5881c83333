#include "shell/Backup.h"

#include "shell/Session.h"
#include "store/Error.h"
#include "store/ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <sqlite3.h>

namespace shell {

namespace {

    const QString databaseName = QStringLiteral("company.DAT");
    const QString lockName = QStringLiteral("company.LCK");

    bool isDatabase(const QString &name)
    {
        return name.compare(databaseName, Qt::CaseInsensitive) == 0;
    }

    // The files SQLite and the lock scheme keep beside the database: a copy of them next to a
    // snapshot would be replayed into it (a write-ahead log) or mean nothing (the lock file).
    bool isSideFile(const QString &name)
    {
        if (name.compare(lockName, Qt::CaseInsensitive) == 0)
            return true;
        for (const char *suffix : { "-wal", "-shm", "-journal" }) {
            const QString s = QLatin1String(suffix);
            if (name.endsWith(s, Qt::CaseInsensitive) && isDatabase(name.chopped(s.size())))
                return true;
        }
        return false;
    }

    // A hidden name in the backup folder, so that a half-made file never passes for a backup.
    QString partName(const QString &folder, const QString &name)
    {
        return QDir(folder).filePath(QLatin1Char('.') + name + QStringLiteral(".part"));
    }

    bool moveInto(const QString &from, const QString &to)
    {
        // rename() replaces the old file in one step: readers see the old copy or the new one.
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData())
            == 0;
    }

    class Connection
    {
    public:
        Connection(const QString &path, int flags)
        {
            if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
                sqlite3_close(db_);
                db_ = nullptr;
            } else {
                sqlite3_busy_timeout(db_, 10000);
            }
        }
        ~Connection() { sqlite3_close(db_); }
        Connection(const Connection &) = delete;
        Connection &operator=(const Connection &) = delete;
        sqlite3 *get() const { return db_; }

    private:
        sqlite3 *db_ = nullptr;
    };

    // The committed state of the database at one moment, written to `target` as a self-contained
    // file in rollback-journal mode (no log beside it).
    bool snapshotDatabase(const QString &source, const QString &target)
    {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        bool ok = false;
        {
            // Read-write (never create) so that a log left by a crashed copy can be recovered;
            // nothing is written to the source.
            Connection from(source, SQLITE_OPEN_READWRITE);
            Connection to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            if (!from.get() || !to.get())
                return false;
            sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
            if (!backup)
                return false;
            int rc = SQLITE_OK;
            // A writer that holds the database for a long time makes the whole copy restart; give
            // up after about a minute rather than keep a process around for ever.
            for (int attempt = 0; attempt < 600; ++attempt) {
                rc = sqlite3_backup_step(backup, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED && rc != SQLITE_OK)
                    break;
                QThread::msleep(100);
            }
            ok = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
            if (ok) {
                ok = sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr)
                    == SQLITE_OK;
            }
        }
        if (!ok)
            QFile::remove(target);
        return ok;
    }

    bool copyPlainFile(const QString &source, const QString &target)
    {
        QFile::remove(target);
        if (QFile::copy(source, target))
            return true;
        QFile::remove(target);
        return false;
    }

} // namespace

QString backupFolder(const QString &companyDir)
{
    if (store::isConnectionText(companyDir))
        return joinPath(QCoreApplication::applicationDirPath(), backupFolderName);
    return joinPath(companyDir, backupFolderName);
}

QString serverBackupFile(const QString &connectionText)
{
    QString name = store::serverNameOf(connectionText);
    // host:port/dbname, where the host may be a socket directory: one plain file name.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]+"));
    name.replace(unsafe, QStringLiteral("_"));
    return QDir(backupFolder(connectionText)).filePath(name + QStringLiteral(".dump"));
}

QString pgDumpProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

bool canBackUp(const QString &companyDir)
{
    return !store::isConnectionText(companyDir) || !pgDumpProgram().isEmpty();
}

namespace {

    QStringList dumpServerCompany(const QString &connectionText)
    {
        const QString program = pgDumpProgram();
        if (program.isEmpty())
            return {};
        {
            const QString target = serverBackupFile(connectionText);
            const QString folder = QFileInfo(target).path();
            if (!QDir(folder).exists() && !QDir().mkpath(folder))
                return {};
            const QString part = partName(folder, QFileInfo(target).fileName());
            // The connection text goes as an argument, never through a shell.
            const int code = QProcess::execute(program,
                { QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                    QStringLiteral("--file=") + part,
                    QStringLiteral("--dbname=") + connectionText });
            if (code != 0 || !moveInto(part, target)) {
                QFile::remove(part);
                return {};
            }
            return { QFileInfo(target).fileName() };
        }
    }

} // namespace

QStringList copyCompanyBackup(const QString &companyDir)
{
    if (store::isConnectionText(companyDir))
        return dumpServerCompany(companyDir);
    const QDir source(companyDir);
    if (companyDir.isEmpty() || !source.exists())
        return {};
    // Without QDir::Hidden and QDir::System: no dot files, no sockets, pipes or devices, and no
    // subdirectories.
    const QFileInfoList files = source.entryInfoList(QDir::Files, QDir::Name);
    const QString folder = backupFolder(companyDir);
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        return {};

    QStringList copied;
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (isSideFile(name))
            continue;
        const QString part = partName(folder, name);
        const QString target = QDir(folder).filePath(name);
        const bool made = isDatabase(name) ? snapshotDatabase(file.filePath(), part)
                                           : copyPlainFile(file.filePath(), part);
        if (!made)
            continue;
        if (isDatabase(name)) {
            // A log left beside an older copy would be replayed into the new one.
            QFile::remove(target + QStringLiteral("-wal"));
            QFile::remove(target + QStringLiteral("-shm"));
        }
        if (moveInto(part, target))
            copied.append(name);
        else
            QFile::remove(part);
    }
    return copied;
}

bool startBackup(const QString &companyDir, const QString &program)
{
    const QString exe = program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
    return QProcess::startDetached(exe, { backupArgument, companyDir });
}

std::optional<int> runBackupCommand(const QStringList &arguments)
{
    if (arguments.size() < 2 || arguments.first() != backupArgument)
        return std::nullopt;
    copyCompanyBackup(arguments.at(1));
    return 0;
}

} // namespace shell
