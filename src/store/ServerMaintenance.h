#pragma once
#include "store/Maintenance.h"

// Repair and optimise of a company on a database server, behind the entry
// points of Maintenance.h (which call these for a connection text).
//
// Each call works through a connection of its own that holds the company
// lock exclusively (the advisory lock every copy holds shared while it has
// the company open), with the same refusals as on SQLite: LockError when
// another copy has the company open, code::invalidUse while this process
// still has it open, code::notFound for a database that holds no company or
// a table the company lacks.
//
// The server keeps its files whole by itself (its write-ahead log), and rows
// are never left half written there, so a repair finds no rows to save: it
// rebuilds the table's indexes from the rows (REINDEX), which mends any index
// the server could have lost, and reports nothing repaired. Optimising
// rewrites a table, or every table, without the space of deleted rows and
// brings the planner's statistics up to date (VACUUM FULL, ANALYZE); rows keep
// their rowid.
namespace store::server {

bool repairTable(const QString &connectionText, const QString &table, RepairReport *report);
QStringList repairCompany(const QString &connectionText, RepairReport *report);
void optimiseTable(const QString &connectionText, const QString &table);
void optimiseCompany(const QString &connectionText);

} // namespace store::server
