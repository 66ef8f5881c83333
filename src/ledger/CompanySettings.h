#pragma once
#include <QString>

namespace store {
class Database;
}

// The rules of the company settings row that need no window: two-digit years and the lock of the
// fiscal year once documents exist.
namespace ledger {

// A two-digit year as typed: 50 to 99 are 1950 to 1999, 0 to 49 are 2000 to 2049; -1 for a value
// outside 0 to 99. `ok` is false for text that is no integer.
int yearFromTwoDigits(const QString &text, bool *ok);

// Why the fiscal year may no longer change: the first of vouchers, payable invoices, sales
// invoices and ledger history that holds a row; empty when none does. Throws store::Error.
QString fiscalYearLockReason(store::Database &db);

} // namespace ledger
