#pragma once

#include <QString>

#include <vector>

namespace store {
class Database;
}

// Voucher identifiers and numbers, taken from the one row of JVCtl.
namespace ledger {

struct VoucherKey
{
    qint64 jvId = 0;
    qint64 jvNumber = 0;
    friend bool operator==(const VoucherKey &, const VoucherKey &) = default;
};

// The voucher editor's numbering of `count` new vouchers, in one write
// transaction (a savepoint inside an open one): JVID from NextJVID, counting
// on with no bound; the number from NextJVNumber, which restarts at 1001 when
// it is below 1001 or above 10000000, and is not compared with the numbers in
// use. The counter row is made when JVCtl is empty (its fields reading 0) and
// keeps the values after the last one taken, so a number given once (to a
// voucher cancelled or deleted since) is not given again.
// A JVID is never one the table already holds: when NextJVID lags behind the
// table (rows brought in from elsewhere) the identifiers continue above the
// highest JVID. Throws store::Error.
std::vector<VoucherKey> allocateVoucherNumbers(store::Database &db, int count);
VoucherKey allocateVoucherNumber(store::Database &db);

// The document postings' numbering of their voucher for (year, period): as
// above, and then the number skips every number a voucher of that year and
// period already has, so numbers stay unique within a period.
VoucherKey AllocateJVNumber(store::Database &db, int year, int period);
// The same inside the caller's open transaction, without a savepoint of its own: for a caller
// that rolls its whole transaction back when anything after fails. Throws
// store::Error(code::invalidUse) outside a transaction.
VoucherKey allocateJVNumberWithin(store::Database &db, int year, int period);

// What the voucher editor shows when storing a voucher header meets a key
// violation (the document editor frame turns the violation into it).
QString jvNumberExistsText();

} // namespace ledger
