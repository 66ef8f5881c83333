#pragma once
#include "core/PostingRun.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace sales {
struct InvoiceFamily;
}
namespace store {
class Database;
}

// Posting printed retail invoices (ARInvPOS with their lines ARInvDetPOS): the sales invoice
// posting's rules on the retail tables. The invoice is marked posted with the rate it was posted
// at, the buyer's balance (BBalance) rises by the invoice amount, one unposted voucher "零售" /
// "单据" is written with BuyerID and ARInvoicePOSID, and every stocked line leaves the invoice's
// warehouse as a "零售" movement. Whole invoices or none, every account checked before the first
// write; the table locks (JVCtl, ARInvPOS, BBalance, IBalance) are the caller's.
namespace retail {

QString retailSource(); // "零售"

// ARInvPOS, ARInvDetPOS, Buyer, BBalance and the retail words.
const sales::InvoiceFamily &retailInvoiceFamily();

// Printed, unposted retail invoices of a buyer that exists, by ARInvoicePOSID.
std::vector<qint64> printedUnpostedRetailInvoiceIds(store::Database &db);

// How a posting run checks and writes each retail invoice, the vouchers dated `postingDay`.
std::unique_ptr<core::DocumentPosting> retailInvoicePosting(
    store::Database &db, const QDate &postingDay);

// Every printed, unposted retail invoice in key order through core::runPosting (the generator and
// the benchmarks; the locks are the caller's).
core::PostingResult postPrintedRetailInvoices(
    store::Database &db, const QDate &postingDay, const core::PostingProgress &progress = {});

} // namespace retail
