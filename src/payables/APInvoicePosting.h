#pragma once
#include "base/Money.h"
#include "core/PostingDialog.h"
#include "core/PostingRun.h"

#include <QString>

#include <optional>
#include <vector>

namespace store {
class Database;
}

// Posting payable invoices (APInv with their distribution lines APInvDet): the invoice is marked
// posted, the vendor's balance (VBalance) rises by the invoice amount as typed, and one unposted
// voucher dated the posting day is written through ledger::writeVoucher: a debit per
// distribution line with the line's own Seq (converted at the vendor currency's rate), the
// payable credit on the currency's APGLAccountID one above the last line (never converted), and
// the conversion difference on GainLossExchangeGLAccntID two above it.
//
// An invoice is posted whole or not at all: its accounts and its lines' total are checked
// before the first write, and a posting run commits whole invoices in batches. The table locks
// between copies (invoicePostingLocks()) are the caller's: these routines only write.
namespace payables {

QString invoiceType(); // "票据"

// The tables an invoice posting locks, in this order: JVCtl, APInv, VBalance.
std::vector<core::PostingLock> invoicePostingLocks();

enum class InvoiceRefusal {
    AlreadyPosted, // posted meanwhile by another copy
    NotFound, // deleted meanwhile, or its vendor is gone
    LinesUnlikeAmount, // the distribution does not add up to InvoiceAmount
    NoLines, // nothing distributed
    NoLineAccount, // a distribution line names no account or one the chart lacks
    NoPayablesAccount, // the currency has no payables account, or the chart lacks it
    NoExchangeAccount, // a conversion difference and no exchange account
    PeriodOutOfRange, // the period is empty or not 1 to 12
    VoucherRefused, // the voucher writer refused the voucher
};

struct RefusedInvoice
{
    qint64 id = 0;
    QString number;
    InvoiceRefusal reason = InvoiceRefusal::NotFound;
    QString detail;
    // The line listed to the user: "应付票据 A-17: 分配与单据金额不符".
    QString text() const;
    core::PostingNote note() const;
};

// The invoices a posting run takes: not posted (an empty Posted counts as not) and of a vendor
// that exists, by APInvoiceID, so voucher numbers repeat run for run.
std::vector<qint64> unpostedInvoiceIds(store::Database &db);

// Posts the invoice `id` in one transaction (a savepoint inside the caller's), dating its
// voucher `postingDay`. Returns the refusal when it is left unposted, nothing written then.
// Throws store::Error with nothing written.
std::optional<RefusedInvoice> postInvoice(
    store::Database &db, qint64 id, const QDate &postingDay, int *rows = nullptr);

// The posting as the run calls it (the voucher dated today).
std::unique_ptr<core::DocumentPosting> invoicePosting(store::Database &db);

// Every unposted invoice, posted in batches (the make_company tool's --post; the locks are the
// caller's); what the run did.
core::PostingResult postUnpostedInvoices(store::Database &db);

} // namespace payables
