#pragma once
#include <QString>

namespace store {

class Database;

// Copies of a company file made while copies of the program may be writing it: SQLite's online
// backup, so the copy holds the committed state of one moment (a write-ahead log folded in) and
// never a half-written page. The copy is a file of its own in rollback-journal mode, with no log
// beside it. A file already at `target` is replaced; on failure nothing is left there.

// Copies the company file `source` through a connection of its own (read-write, never created,
// so that a log left by a crashed copy is recovered; nothing is written to it). A writer holding
// the file makes the copy restart; it gives up after about `patienceMs` milliseconds. Returns
// false when the copy could not be made.
bool snapshotFile(const QString &source, const QString &target, int patienceMs = 60000);

// Copies the open company `db` through its own connection, which sees what it committed.
// Throws store::Error with the engine's text when the copy cannot be made.
void snapshotDatabase(Database &db, const QString &target);

} // namespace store
