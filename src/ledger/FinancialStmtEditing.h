#pragma once
#include <QChar>
#include <QString>

#include <optional>

namespace store {
class Database;
}

// The rules of the statement editor, without windows: line types, the type keys, the statement
// counter and the writes that change several rows at once.
namespace ledger {

// The refusal of setting a line's type to `newType` when it had `previousType` (empty for a new
// line): a word outside "标题", "明细", "合计" ("从列表中选择一个项目"), or a detail line that
// still has account ranges or links turned into another type. Nothing when the change is fine.
std::optional<QString> lineTypeRefusal(
    const QString &newType, const QString &previousType, bool hasDetailProperties);

// The type the keys H, D and T (either case) put into the type column; nothing for other keys.
std::optional<QString> lineTypeOfKey(QChar key);

// A new statement's identifier: the value of FStmtCtl.NextStmtID (0 for an empty counter table),
// leaving it one higher; a value some statement already has is passed over. Throws store::Error.
qint64 takeStmtId(store::Database &db);

// Whether the line `seq` of statement `stmtId` has account ranges or links into totals.
bool hasDetailProperties(store::Database &db, qint64 stmtId, qint64 seq);

// Deletes line `seq` of statement `stmtId` with its account ranges, its links into totals and
// every link of the statement into it (whatever its type now); one transaction. Throws
// store::Error with nothing deleted.
void deleteStmtLine(store::Database &db, qint64 stmtId, qint64 seq);

// Swaps the LineNo of line `seq` with the line before it (up) or after it (down) in LineNo
// order; one transaction, so no line is ever left at the parking number 0. False, with nothing
// changed, when the line has no LineNo or no neighbour that way. Throws store::Error.
bool moveStmtLine(store::Database &db, qint64 stmtId, qint64 seq, bool up);

// Deletes a whole statement: its ranges, links, lines and its row; one transaction. Throws
// store::Error with nothing deleted.
void deleteStatement(store::Database &db, qint64 stmtId);

} // namespace ledger
