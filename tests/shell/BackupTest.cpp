// The backup copy at exit: which files go, how the database is copied, what stays.
#include "shell/Backup.h"
#include "FileBytes.h"
#include "shell/Session.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/ServerConnection.h"
#include "store/Transaction.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace {

using testsupport::TempDir;

using testsupport::fileBytes;
using testsupport::putFile;

// Answers of a plain SQLite connection to a copy, as another program would read it.
QStringList query(const QString &file, const char *sql)
{
    // Collects the first column of each row as text. A file that cannot be opened gives an empty
    // list, and a statement that cannot be prepared gives one "<error>" row, so a failed
    // comparison shows SQLite's own message.
    QStringList rows;
    sqlite3 *db = nullptr;
    // Read-only mode without the create flag: a missing copy is an error here and not a new, empty
    // database.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                rows.append(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
        } else {
            rows.append(QStringLiteral("<error> ") + QString::fromUtf8(sqlite3_errmsg(db)));
        }
        // Finalizing a null statement does nothing, so this also serves the branch where prepare
        // failed.
        sqlite3_finalize(st);
    }
    // SQLite normally hands out a handle even when opening fails, and that handle must be closed
    // too, so the close stands outside the success branch.
    sqlite3_close(db);
    return rows;
}

// Fixture with a small company directory: a database with one committed warehouse, two plain files
// that belong in the backup, and a hidden file and a subdirectory that do not. The tests call the
// copy on dir() and compare what arrives under backup().
class BackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables have to be created before the directory is opened as a company.
        store::createCompanyTables(dir());
        db = store::Database::open(dir());
        // Run outside a transaction, so this row is committed and must show up in the copies.
        db->exec(
            QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '总库')"));
        putFile(dir() + QStringLiteral("/invlogo.bmp"), "logo");
        putFile(dir() + QStringLiteral("/Users.ini"), "[General]\nSecurity=1\n");
        putFile(dir() + QStringLiteral("/.hidden"), "secret");
        QDir().mkdir(dir() + QStringLiteral("/sub"));
        putFile(dir() + QStringLiteral("/sub/inner.txt"), "inner");
    }
    QString dir() const { return company.path(); }
    // Without a name this is the backup folder itself, with a name the path of that file inside
    // it.
    QString backup(const QString &name = {}) const
    {
        return dir() + QStringLiteral("/商业数据备份") + (name.isEmpty() ? QString() : u'/' + name);
    }

    // Members are destroyed in reverse order, so db lets go of the database before the temporary
    // directory is removed. Swapping the two declarations would turn that round.
    TempDir company;
    store::DatabasePtr db;
};

TEST_F(BackupTest, CopiesTheTopLevelFilesAndASnapshotOfTheDatabase)
{
    // A write in progress in this process: the snapshot holds committed rows only.
    store::Transaction pending(db);
    // The row is visible on this connection but not committed, so the copy read below must list
    // warehouse 1 alone.
    db->exec(
        QStringLiteral("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (2, '未提交')"));

    QStringList copied = shell::copyCompanyBackup(dir());
    // Sorted so that the order in which the files were copied does not matter. Capitals sort
    // before small letters, which puts "Users.ini" ahead of "company.DAT".
    copied.sort();
    EXPECT_EQ(copied, (QStringList { "Users.ini", "company.DAT", "invlogo.bmp" }));

    // The copy is read through plain SQLite and not through store::Database, so the result does
    // not depend on the program's own way of opening a company.
    EXPECT_EQ(query(backup(QStringLiteral("company.DAT")),
                  "SELECT WarehouseName FROM Warehse ORDER BY WarehouseID"),
        QStringList { QStringLiteral("总库") });
    EXPECT_EQ(query(backup(QStringLiteral("company.DAT")), "PRAGMA integrity_check"),
        QStringList { QStringLiteral("ok") });
    // One self-contained file: no log beside it for the copy to depend on.
    EXPECT_EQ(query(backup(QStringLiteral("company.DAT")), "PRAGMA journal_mode"),
        QStringList { QStringLiteral("delete") });
    EXPECT_EQ(fileBytes(backup(QStringLiteral("invlogo.bmp"))), QByteArray("logo"));

    // Hidden files and directories are listed on purpose: a copied ".hidden", "sub" or a leftover
    // log file would appear here and break the comparison.
    QStringList inBackup
        = QDir(backup()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    inBackup.sort();
    EXPECT_EQ(inBackup, (QStringList { "Users.ini", "company.DAT", "invlogo.bmp" }));
    // The transaction stays open until the checks are done, so the copy really ran beside an
    // unfinished write.
    pending.rollback();
}

TEST_F(BackupTest, ReplacesFilesOfTheSameNameAndKeepsTheOthers)
{
    // The backup folder exists already, as it does from the second backup on; the copy has to work
    // into it without emptying it.
    QDir().mkdir(backup());
    putFile(backup(QStringLiteral("invlogo.bmp")), "old logo");
    putFile(backup(QStringLiteral("only-in-backup.txt")), "keep me");
    // A log left beside an older copy must not be replayed into the new one.
    putFile(backup(QStringLiteral("company.DAT")), "old copy");
    putFile(backup(QStringLiteral("company.DAT-wal")), "stale log");

    shell::copyCompanyBackup(dir());

    EXPECT_EQ(fileBytes(backup(QStringLiteral("invlogo.bmp"))), QByteArray("logo"));
    EXPECT_EQ(fileBytes(backup(QStringLiteral("only-in-backup.txt"))), QByteArray("keep me"));
    EXPECT_FALSE(QFile::exists(backup(QStringLiteral("company.DAT-wal"))));
    // The earlier "company.DAT" held plain text, which is no database. A count of 1 is possible
    // only if that file was replaced by the new snapshot.
    EXPECT_EQ(query(backup(QStringLiteral("company.DAT")), "SELECT count(*) FROM Warehse"),
        QStringList { QStringLiteral("1") });
}

TEST_F(BackupTest, MissingCompanyDirectoryCopiesNothing)
{
    const QString missing = dir() + QStringLiteral("/nowhere");
    EXPECT_TRUE(shell::copyCompanyBackup(missing).isEmpty());
    // Checks that the copy does not create the missing company directory while making a backup
    // folder below it.
    EXPECT_FALSE(QDir(missing).exists());
    EXPECT_TRUE(shell::copyCompanyBackup(QString()).isEmpty());
}

TEST_F(BackupTest, BackupArgumentsRunTheCopyAndOthersStartTheProgram)
{
    // 0 is the exit code of a backup that ran. An empty optional means that the arguments ask for
    // no backup and the program should start as usual. "--backup" without a directory belongs to
    // the second kind and is not reported as an error.
    EXPECT_EQ(shell::runBackupCommand({ QStringLiteral("--backup"), dir() }), 0);
    EXPECT_TRUE(QFile::exists(backup(QStringLiteral("company.DAT"))));
    EXPECT_EQ(shell::runBackupCommand({ dir() }), std::nullopt);
    EXPECT_EQ(shell::runBackupCommand({}), std::nullopt);
    EXPECT_EQ(shell::runBackupCommand({ QStringLiteral("--backup") }), std::nullopt);
}

TEST_F(BackupTest, DetachedProgramMakesTheCopy)
{
    // The program of this build tree, started the way the main window starts it at exit.
    const QString program
        = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/Velmora");
    if (!QFile::exists(program))
        GTEST_SKIP() << "the program is not built beside the tests";
    // The copy is made by another process, so a true result says that it was started, not that it
    // is finished. The loops below wait for the files.
    ASSERT_TRUE(shell::startBackup(dir(), program));
    const QString copy = backup(QStringLiteral("company.DAT"));
    // One limit of 30 seconds covers both waits; the second loop gets whatever time the first left
    // over.
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(copy) && !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(copy));
    // The database may arrive before the other files, so the logo is awaited separately before its
    // bytes are compared.
    while (!QFile::exists(backup(QStringLiteral("invlogo.bmp"))) && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(
        query(copy, "SELECT WarehouseName FROM Warehse"), QStringList { QStringLiteral("总库") });
    EXPECT_EQ(fileBytes(backup(QStringLiteral("invlogo.bmp"))), QByteArray("logo"));
}

TEST(BackupFolder, JoinsWithOneSlash)
{
    EXPECT_EQ(
        shell::backupFolder(QStringLiteral("/data/A")), QStringLiteral("/data/A/商业数据备份"));
    // A trailing slash in the company path must not become a double one: "/data/A" and "/data/A/"
    // name the same folder.
    EXPECT_EQ(
        shell::backupFolder(QStringLiteral("/data/A/")), QStringLiteral("/data/A/商业数据备份"));
}

// A company directory keeps its own files; each server company gets a folder of its own beside
// the program, one plain name made of its server and database.
TEST(CompanyFilesFolder, IsTheDirectoryOrAServerCompanysFolderBesideTheProgram)
{
    // The session is shared by the whole process. It is reset as soon as both folders are
    // computed, before the checks, so later tests do not see this program directory.
    shell::session().setProgramDir(QStringLiteral("/opt/velmora"));
    EXPECT_EQ(shell::companyFilesFolder(QStringLiteral("/data/A")), QStringLiteral("/data/A"));
    const QString a = shell::companyFilesFolder(QStringLiteral("postgresql://u@db.example:5433/a"));
    const QString b
        = shell::companyFilesFolder(QStringLiteral("host=/tmp/pg sock dbname=b user=u"));
    shell::session().reset();
    // Host, port and database are joined by underscores: db.example, 5433 and a give
    // "db.example_5433_a". The user name is not part of it.
    EXPECT_EQ(a, QStringLiteral("/opt/velmora/服务器帐套/db.example_5433_a"));
    // The host of this company is a path with slashes. The parent must still be exactly the folder
    // of the server companies, so those slashes may not add levels.
    EXPECT_EQ(QFileInfo(b).path(), QStringLiteral("/opt/velmora/服务器帐套"));
    EXPECT_FALSE(QFileInfo(b).fileName().contains(QLatin1Char('/')));
    EXPECT_NE(a, b);
}

} // namespace

TEST(ServerBackup, IsAPgDumpArchiveInTheProgramsBackupFolder)
{
    if (testsupport::testServer().isEmpty())
        GTEST_SKIP() << testsupport::noServerMessage;
    if (shell::pgDumpProgram().isEmpty())
        GTEST_SKIP() << "no pg_dump";
    const testsupport::TempServerDatabase server;
    const QString text = server.connectionText();
    store::createCompanyTables(text);
    store::Database::open(text)->exec(
        QStringLiteral("INSERT INTO Bank (BankID, BankName) VALUES (1, '工商银行')"));
    // Closes the connections to this database before pg_dump is run on it.
    store::Database::closeAll(text);

    EXPECT_TRUE(shell::canBackUp(text));
    const QString file = shell::serverBackupFile(text);
    EXPECT_EQ(QFileInfo(file).dir().dirName(), shell::backupFolderName);
    // The result lists bare file names, while serverBackupFile gives the full path, hence the
    // fileName() in the comparison.
    EXPECT_EQ(shell::copyCompanyBackup(text), QStringList { QFileInfo(file).fileName() });
    QFile dump(file);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(dump.read(5), "PGDMP"); // the custom archive format
    dump.close();
    // The archive lies in the program's backup folder and not in a temporary directory, so the
    // test removes it itself.
    QFile::remove(file);
}

// A password given at the question reaches pg_dump through its environment; a connection text
// nobody answered the question for gets no password.
TEST(ServerBackup, TakesThePasswordGivenAtOpen)
{
    if (testsupport::testServer().isEmpty())
        GTEST_SKIP() << testsupport::noServerMessage;
    if (shell::pgDumpProgram().isEmpty())
        GTEST_SKIP() << "no pg_dump";
    const testsupport::TempServerDatabase server;
    // A PostgreSQL role belongs to the server and outlives the temporary database. It is therefore
    // created only if it is not there yet, and its password is set on each run so that it matches
    // the prompt's answer.
    store::ServerConnection(server.connectionText())
        .execScript(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE "
                                   "rolname = 'velmora_pw') THEN CREATE ROLE velmora_pw LOGIN;"
                                   " END IF; END $$; ALTER ROLE velmora_pw PASSWORD 'backup'"));
    const QString text = server.connectionText() + QStringLiteral(" user=velmora_pw");
    int asked = 0;
    // Counts its calls through the reference. The count shows below whether the server asked for a
    // password at all.
    store::ServerConnection::setPasswordPrompt([&](const QString &) -> std::optional<QString> {
        ++asked;
        return QStringLiteral("backup");
    });
    // A temporary connection, opened just to make the prompt run. The braces matter: with
    // parentheses, this statement would declare a new variable named text.
    store::ServerConnection { text };
    // The prompt is taken away again, so the dump cannot ask and has to use the password given
    // when the connection was opened.
    store::ServerConnection::setPasswordPrompt({});
    // A server that lets the role in without a password would make both dumps succeed, and the
    // second half of the test would prove nothing.
    if (asked == 0)
        GTEST_SKIP() << "the test server takes velmora_pw without a password";

    const TempDir folder;
    const QString file = folder.file(QStringLiteral("company.dump"));
    // An empty string means success; otherwise the result is not empty, as the failing dump below
    // shows.
    EXPECT_EQ(shell::dumpServerDatabase(text, file), QString());
    QFile dump(file);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(dump.read(5), "PGDMP");

    const QString other = folder.file(QStringLiteral("other.dump"));
    // The added timeout leads to the same database and role, but makes a different connection
    // text. No password was given for that text, so the dump has to fail.
    EXPECT_NE(
        shell::dumpServerDatabase(text + QStringLiteral(" connect_timeout=5"), other), QString());
    // A failed dump must leave no file behind that could be taken for a backup.
    EXPECT_FALSE(QFile::exists(other));
}
