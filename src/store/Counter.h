#pragma once
#include "store/Database.h"

#include <QString>

namespace store {

// Takes the next value of a counter field of a counter table (*Ctl: one row
// of Integer next-value fields) in one write transaction: appends the row
// with every field null when the table is empty, reads the field (null reads
// as 0), writes it back plus one and returns the value read. Inside an open
// Transaction it becomes a savepoint of it, so a caller takes several fields
// of one row atomically by wrapping the calls in its own guard.
// While another copy holds the counter table locked (a posting run), the take
// waits for it (Database::checkWritable).
// Throws store::Error (code::lockFailed when another copy keeps the table or
// the company's write lock past the busy timeout).
qint64 takeCounter(Database &db, const QString &table, const QString &field);

// A family's numbering rule: a counter value below `floor` or above `ceiling`
// is replaced by `restart` before it is used.
struct NumberRule
{
    qint64 floor;
    qint64 ceiling;
    qint64 restart;
};

// Invoice-like families (sales, cash sale, retail, returns, exchanges,
// distributor sales): numbers 1001 to 10000000, restarting at 10001.
inline constexpr NumberRule invoiceNumbers { 1001, 10000000, 10001 };
// Every other numbered family (vouchers, parties, items, receipts, counts):
// numbers 1001 to 10000000, restarting at 1001.
inline constexpr NumberRule documentNumbers { 1001, 10000000, 1001 };

// takeCounter with `rule` applied to the value read: returns the value used
// and leaves that value plus one in the row.
qint64 takeNumber(Database &db, const QString &table, const QString &field, const NumberRule &rule);

} // namespace store
