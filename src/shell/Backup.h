#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

// The backup copy made at exit: the files lying directly in a company directory copied into
// its subdirectory "商业数据备份". It runs in a process of its own, the program started again
// with the hidden arguments "--backup <company directory>", so the program can end at once.

inline const QString backupFolderName = QStringLiteral("商业数据备份");
inline const QString backupArgument = QStringLiteral("--backup");

// The folder the copy goes to: `companyDir` joined with "商业数据备份"; for a company on a
// database server (`companyDir` a connection text) the folder "商业数据备份" in the program's
// directory.
QString backupFolder(const QString &companyDir);

// The backup of a server company: a pg_dump archive (custom format) in backupFolder() named
// after the server and database.
QString serverBackupFile(const QString &connectionText);

// The folder that holds a company's own files beside its tables (the rights switch "Users.ini",
// the invoice logo): `companyDir` itself for a company directory; for a server company
// (`companyDir` a connection text), which has no directory, a folder of its own under
// "服务器帐套" in the program's folder, named after the server and database like
// serverBackupFile(). Not created here.
inline const QString serverCompaniesFolderName = QStringLiteral("服务器帐套");
QString companyFilesFolder(const QString &companyDir);

// Dumps the server company `connectionText` with pg_dump (custom format) into `target`, whose
// folder must exist: into a hidden ".part" file first, renamed to `target` once pg_dump ends
// well, so a half-made file never passes for a backup (an older `target` stays whole until
// then). Returns what failed, empty when the dump is made: "找不到 pg_dump" when the PATH has
// none, else pg_dump's own complaint.
QString dumpServerDatabase(const QString &connectionText, const QString &target);

// The pg_dump program found on the PATH; empty when there is none, and then a server company
// is not backed up at exit (nor asked about).
QString pgDumpProgram();

// Whether the exit offers a backup of the company: always for a company directory, for a
// server company when pg_dump is present.
bool canBackUp(const QString &companyDir);

// Copies every plain, not hidden file lying directly in `companyDir` into backupFolder(),
// which is created when missing. Files of the same name are replaced, files only the backup
// holds stay. The company database is copied as a consistent snapshot through SQLite's online
// backup (committed data only, its write-ahead log folded in), never as a half-written file; its
// side files (-wal, -shm, -journal) and the lock file are left out. Every file lands under a
// temporary name first and is renamed into place, so a copy that fails half way leaves the
// previous backup of that file whole. A missing `companyDir` copies nothing.
// Returns the names of the files copied; failures are skipped silently (nobody is watching).
// A server company is dumped with pg_dump into serverBackupFile() in the same manner (a
// temporary name first), the password coming from the server's password file.
QStringList copyCompanyBackup(const QString &companyDir);

// Starts `program` (the running executable unless given) detached with "--backup companyDir";
// returns whether the process started. The caller does not wait for it.
bool startBackup(const QString &companyDir, const QString &program = {});

// The entry of the backup process: when `arguments` (argv without the program name) are
// "--backup <directory>", makes the copy and returns the exit code (0); for any other
// arguments nothing, and the program starts as usual.
std::optional<int> runBackupCommand(const QStringList &arguments);

} // namespace shell
