#pragma once
#include "base/Money.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace store {
class Database;
}

// The voucher editor's lines as they were when editing began, so that Cancel
// can put them back: lines are stored one by one as they are entered, and
// the snapshot is the only way back.
namespace ledger {

struct JVDetRecord
{
    qint64 jvId = 0;
    qint64 seq = 0;
    // Empty for a line without an account; 0 is an account like any other.
    std::optional<qint64> glAccountId;
    Money glAmount; // an empty amount is kept as 0
    friend bool operator==(const JVDetRecord &, const JVDetRecord &) = default;
};
using TJVDetRecords = std::vector<JVDetRecord>;

// Every stored line of the voucher `jvId`, in Seq order. Throws store::Error.
TJVDetRecords saveDetailLines(store::Database &db, qint64 jvId);

// Puts the lines of `jvId` back as `saved` holds them, in one transaction:
// every line now stored is deleted and every saved line whose Seq is not 0
// is written again with its JVID, Seq, account and amount (a line that had
// no account gets none back). Throws
// store::Error, with the lines left as they were.
void restoreDetailLines(store::Database &db, qint64 jvId, const TJVDetRecords &saved);

// The Seq a new line of `jvId` takes: one above the highest stored, 1 for a
// voucher without lines (a deleted line leaves its number unused).
qint64 nextLineNumber(store::Database &db, qint64 jvId);

} // namespace ledger
