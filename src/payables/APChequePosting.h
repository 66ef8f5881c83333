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

// Posting numbered cheques (APCheq with their allocations APInvChq): the cheque is marked posted,
// each allocation is applied to its invoice (paid amount, the early-payment discount of
// applyPayment(), owing), the vendor's balance (VBalance) drops by the cheque and its discounts,
// and one unposted voucher dated the cheque's date is written through ledger::writeVoucher.
//
// A cheque is posted whole or not at all: its invoices, amounts and accounts are checked before
// the first write, and a posting run commits whole cheques in batches. The table locks between
// copies (chequePostingLocks()) are the caller's: these routines only write.
namespace payables {

QString payablesSource(); // "应付"
QString chequeType(); // "付款"

// The tables a cheque posting locks, in this order: JVCtl, APCheq, VBalance, then APInv (so an
// invoice posting or editor in another copy does not write the invoices between).
std::vector<core::PostingLock> chequePostingLocks();

enum class ChequeRefusal {
    AlreadyPosted, // posted meanwhile
    NotNumbered, // its number was taken back meanwhile
    NotFound, // deleted meanwhile
    InvoiceMissing, // an allocation names an invoice that no longer exists
    AmountUnlikeAllocations, // ChequeAmount is not the sum of its allocations
    NoPayablesAccount, // the vendor's currency is missing or has no payables account
    NoBankAccount, // the bank is missing or has no ledger account
    NoDiscountAccount, // a discount and the currency has no discount account
    NoExchangeAccount, // a conversion difference and the currency has no exchange account
    PeriodOutOfRange, // the period is empty or not 1 to 12
    VoucherRefused, // the voucher writer refused the voucher
};

struct RefusedCheque
{
    qint64 id = 0;
    QString number;
    ChequeRefusal reason = ChequeRefusal::NotFound;
    QString detail;
    // The line listed to the user: "付款单 5001: 付款单金额与分配不符".
    QString text() const;
    core::PostingNote note() const;
};

// The cheques a posting run takes: not posted (an empty Posted counts as not) and numbered, by
// ChequeID. Void cheques are among them.
std::vector<qint64> numberedUnpostedChequeIds(store::Database &db);

// Posts the cheque `id` in one transaction (a savepoint inside the caller's). Returns the refusal
// when it is left unposted, nothing written then. Throws store::Error with nothing written.
std::optional<RefusedCheque> postCheque(store::Database &db, qint64 id, int *rows = nullptr);

// The posting as the run calls it.
std::unique_ptr<core::DocumentPosting> chequePosting(store::Database &db);

// Every numbered unposted cheque, posted in batches (the make_company tool's --post; the locks
// are the caller's); what the run did.
core::PostingResult postNumberedCheques(store::Database &db);

} // namespace payables
