#pragma once
#include "base/Money.h"

#include <QString>

#include <functional>

namespace store {
class Database;
class Dataset;
} // namespace store

// The year end: the ledger carried from a fiscal year into the next. Every account's opening
// balance of the next year in GLActual is set (never added to) from its closing balance of the
// fiscal year; income and expense are closed into the one retained-earnings account. The whole
// carry-forward is one transaction, so a failure leaves the next year as it was, and a second run
// gives the same balances. The caller holds the GLActual table lock (voucher posting takes it too).
namespace ledger {

struct YearEndSummary
{
    int rows = 0; // fiscal-year totals rows read
    int written = 0; // next-year rows updated or inserted
    qint64 retainedEarningsAccount = 0;
    Money retainedEarnings; // its opening balance of the next year
};

// The first reason the year end of `fiscalYear` may not run, in this order: an unposted voucher,
// payable invoice, cheque, sales invoice or receipt of the year; no retained-earnings account;
// more than one. Empty when it may run. Throws store::Error.
QString yearEndRefusal(store::Database &db, int fiscalYear);

// Checks as yearEndRefusal (throwing ledger::Error with the reason, nothing written), then writes
// the next year's opening balances in one transaction: balance-sheet accounts carry their closing
// balance (OpeningBal plus the twelve period amounts, exact in Money), income and expense carry 0,
// the retained-earnings account carries its own closing balance plus the year's income and
// expense. An existing next-year row is overwritten; a row is inserted only for a balance that is
// not 0, and always for retained earnings. A year without totals rows writes nothing.
// `progress` is told (done, total) per row. A balance that does not fit in an amount throws
// ledger::Error("金额超出范围, 无法年度结帐") with nothing written. Throws ledger::Error and
// store::Error.
YearEndSummary runYearEnd(store::Database &db, int fiscalYear,
    const std::function<void(int done, int total)> &progress = {});

// The fiscal year of the stored company row; 0 when there is none. Throws store::Error.
int storedFiscalYear(store::Database &db);

// The company row (a dataset on Company in edit) moved to the year after `fiscalYear`: the fiscal
// year, the default period (where set) and the four period bounds, each at period 1.
void moveToNextYear(store::Dataset &company, int fiscalYear);

// The closing question after the carry-forward.
QString yearEndQuestion(int fiscalYear);

} // namespace ledger
