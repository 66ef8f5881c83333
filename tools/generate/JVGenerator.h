#pragma once
#include <QString>

#include <vector>

namespace store {
class Database;
}

namespace ledger {

// What generateVouchers writes. The defaults give balanced manual vouchers
// of four lines spread over the twelve periods of one year.
struct VoucherGeneration
{
    int linesPerVoucher = 4; // at least 2
    int year = 0; // 0: the company's FiscalYear, or this year when it has none
    int firstPeriod = 1; // periods drawn from firstPeriod..lastPeriod
    int lastPeriod = 12;
    int accounts = 200; // how many accounts the lines draw on
    int autoReverseEvery = 0; // every n-th voucher has AutoReverse set (0: none)
    unsigned seed = 1; // the same seed writes the same vouchers
    QString source; // empty: "总账"
    QString transType; // empty: "凭证"
};

// Writes `count` unposted vouchers with their lines, numbered from JVCtl as
// the voucher editor numbers them, in one write transaction, and returns
// their JVIDs. The lines use the chart's accounts that are not suspended, up
// to `accounts` of them; a chart with fewer than two gets `accounts` new
// accounts first. Every voucher balances (its lines add up to zero, none is
// zero) and its JVAmount is the total of its debit lines. Throws
// store::Error, with nothing written.
std::vector<qint64> generateVouchers(
    store::Database &db, int count, const VoucherGeneration &options = {});

} // namespace ledger
