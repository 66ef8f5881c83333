#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Repair and optimise of a closed company, for pack and repair and for a
// company whose settings table is found damaged on opening.
//
// Each call needs the company to itself: it holds the company byte of
// "company.LCK" exclusively while it runs, so it throws LockError
// (code::lockFailed, "无法锁定帐套：另一个用户正在使用。") when another copy of
// the program has the company open, and code::invalidUse when this process
// still has it open (Database::closeAll first). A "company.DAT" that is not a
// database at all throws code::damagedTable and is left as it is. Each call
// either succeeds or throws store::Error with a message for the user; a
// `report` given to a repair says what was done also when the call throws
// (tables repaired and rows kept and lost before the failure).
//
// `dir` may be the connection text of a company on a database server; what
// the calls do there is said in ServerMaintenance.h.
namespace store {

// A table rebuilt from the rows that could still be read.
struct TableLoss
{
    QString table;
    qint64 kept = 0; // rows read and kept
    qint64 lost = 0; // rows the table's intact indexes know of that could not be read; -1: unknown
};

// What a repair found and did.
struct RepairReport
{
    QStringList repaired; // tables repaired, in the order met
    QList<TableLoss> losses; // tables rebuilt from their readable rows
    // Where the damaged company file was kept, untouched, before rows were
    // rebuilt ("company.DAT.damaged" beside it); empty when no table had to be
    // rebuilt. It stays until the user deletes it.
    QString damagedCopy;
};

// Checks `table` (plain name or with ".DAT", any letter case) and its
// indexes. An intact table is left alone and false returned. Damaged indexes
// are rebuilt; damaged rows make the table be rebuilt from every row that can
// still be read (rows on a destroyed page are lost, and of rows that a
// damaged key index let in twice the first is kept). Rows are read past
// every damaged page; where the table's tree is broken above its leaves (a
// destroyed interior page), its leaf pages are read directly and every row on
// them that decodes is kept. Before the first row can be lost the company file
// is copied to "company.DAT.damaged". Damage in another table does not stop
// the repair of this one. Returns true when something was
// repaired; `report`, when given, says what. Throws code::notFound for a
// table the company lacks, code::damagedTable naming the table when it cannot
// be repaired.
bool repairTable(const QString &dir, const QString &table, RepairReport *report = nullptr);

// Checks the whole company file and repairs every table the check names (as
// repairTable), then rewrites the file when damage outside any table (lost
// pages) remains. Returns the tables repaired, in the order met.
QStringList repairCompany(const QString &dir, RepairReport *report = nullptr);

// Rewrites `table` and its indexes without the space of deleted rows (row
// identities and order stay). The space freed goes back to the company
// file's free pages; once they make up a quarter of the file it is rewritten
// smaller. Throws code::notFound for a table the company lacks.
void optimiseTable(const QString &dir, const QString &table);

// Rewrites the whole company file without free space (VACUUM).
void optimiseCompany(const QString &dir);

} // namespace store
