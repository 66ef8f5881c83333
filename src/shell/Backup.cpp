#include "shell/Backup.h"

#include "shell/Session.h"
#include "store/Error.h"
#include "store/ServerConnection.h"
#include "store/Snapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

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
        const bool made = isDatabase(name) ? store::snapshotFile(file.filePath(), part)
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
