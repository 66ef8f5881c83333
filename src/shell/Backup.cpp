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
#include <QProcessEnvironment>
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

namespace {

    // host:port/dbname of a server company, where the host may be a socket directory, made one
    // plain file name.
    QString serverFileName(const QString &connectionText)
    {
        QString name = store::serverNameOf(connectionText);
        static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]+"));
        name.replace(unsafe, QStringLiteral("_"));
        return name;
    }

} // namespace

QString serverBackupFile(const QString &connectionText)
{
    return QDir(backupFolder(connectionText))
        .filePath(serverFileName(connectionText) + QStringLiteral(".dump"));
}

QString companyFilesFolder(const QString &companyDir)
{
    if (!store::isConnectionText(companyDir))
        return companyDir;
    return joinPath(
        joinPath(session().programDir(), serverCompaniesFolderName), serverFileName(companyDir));
}

QString pgDumpProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

bool canBackUp(const QString &companyDir)
{
    return !store::isConnectionText(companyDir) || !pgDumpProgram().isEmpty();
}

QString dumpServerDatabase(const QString &connectionText, const QString &target)
{
    const QString program = pgDumpProgram();
    if (program.isEmpty())
        return QStringLiteral("找不到 pg_dump");
    const QString part = partName(QFileInfo(target).path(), QFileInfo(target).fileName());
    QProcess dump;
    // The connection text goes as an argument, never through a shell; a password comes from
    // the server's password file or the one given at open, through pg_dump's environment (not
    // its command line, which other users can read), never from a question nobody sees.
    const QByteArray password = store::ServerConnection::givenPassword(connectionText);
    if (!password.isNull()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(password));
        dump.setProcessEnvironment(environment);
    }
    dump.start(program,
        { QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
            QStringLiteral("--file=") + part, QStringLiteral("--dbname=") + connectionText });
    QString why;
    if (!dump.waitForStarted(-1)) {
        why = QStringLiteral("无法运行 pg_dump: %1").arg(dump.errorString());
    } else {
        dump.closeWriteChannel();
        dump.waitForFinished(-1);
        if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
            const QString said = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
            why = said.isEmpty() ? QStringLiteral("pg_dump 失败 (退出码 %1)").arg(dump.exitCode())
                                 : said;
        } else if (!moveInto(part, target)) {
            why = QStringLiteral("无法改名为 '%1'").arg(target);
        }
    }
    if (!why.isEmpty())
        QFile::remove(part);
    return why;
}

namespace {

    QStringList dumpServerCompany(const QString &connectionText)
    {
        if (pgDumpProgram().isEmpty())
            return {};
        const QString target = serverBackupFile(connectionText);
        const QString folder = QFileInfo(target).path();
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            return {};
        if (!dumpServerDatabase(connectionText, target).isEmpty())
            return {};
        return { QFileInfo(target).fileName() };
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
