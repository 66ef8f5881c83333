#pragma once
#include "base/Money.h"
#include "core/PostingRun.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ledger {
struct VoucherLinks;
}
namespace store {
class Database;
}

// Posting receipts: money received from a party into one bank account and allocated to the
// party's invoices. Each allocation adds its payment, discount and write-off to its invoice and
// recomputes the invoice's Owing; the party's balance falls by everything the receipt settles
// (S: payments + discounts + write-offs); one unposted voucher is written with the receivable
// (-S, Seq 1), bank (the receipt's amount, Seq 2), discount (Seq 3), each write-off (the
// allocation's Seq + 3) and the exchange difference (the last allocation's Seq + 4) lines, each
// only when not 0. Discount and write-offs are in the party's currency and converted at its rate;
// the receivable and bank lines are not.
//
// Customer receipts (ARPmt/ARInvPmt) and retail receipts share these rules; a family is the
// description of its tables and fields (ReceiptTables). Widget-free: the dialogs, the generator,
// the benchmarks and the tests post through it. The table locks between copies are the caller's.
namespace sales {

// The tables and fields of one receipt family.
struct ReceiptTables
{
    QString receiptTable; // "ARPmt": PaymentID, ChequeNo, BankID, GLYear, GLPeriod, PaymentDate,
                          // ChequeAmount, Posted and the party field
    QString allocationTable; // "ARInvPmt": PaymentID, Seq, the invoice key, PaymentAmount,
                             // DiscTakenAmount, WriteOffAmount, WriteOffGLAccountID
    QString counterTable; // "ARPmtCtl": NextPaymentID, identifier only
    QString partyTable; // "Customer": the party field and CurrencyID
    QString partyField; // "CustomerID", in the receipt, party and balance tables
    QString balanceTable; // "CBalance": the party field and Balance
    QString invoiceTable; // "ARInv": InvoiceNo, InvoiceAmount, PaidAmount, DiscTakenAmount,
                          // WriteOffAmount, Owing, Posted, DiscPC, DiscDays, InvoiceDate
    QString invoiceKeyField; // "ARInvoiceID", in the invoice and allocation tables
    QString source; // the voucher's words: "销售"
    QString transType; // "收款"
    QString descriptionWord; // the voucher's description before the number: "收款单 "
    QString documentWord; // a refusal's first word: "销售收款单"
    // Puts the party and the receipt into the voucher's links.
    void (*links)(ledger::VoucherLinks &links, qint64 party, qint64 receipt) = nullptr;
    QString partyWord = QStringLiteral("客户"); // a refusal's "客户不存在"
};

// The customer receipts: ARPmt, ARInvPmt, ARPmtCtl, Customer, CustomerID, CBalance, ARInv.
// (Their windows' words are sales::customerReceiptFamily().)
const ReceiptTables &customerReceipts();

// Why a receipt was left unposted; nothing of it is written.
enum class ReceiptRefusal {
    AlreadyPosted, // posted meanwhile (by another copy of the program)
    NotFound, // deleted meanwhile
    PartyMissing, // its party is gone
    PeriodOutOfRange, // the period is empty or not 1 to 12
    InvoiceMissing, // an allocation names an invoice that does not exist
    AmountMismatch, // the receipt's amount is not the sum of its allocations' payments
    NothingToPost, // every amount is 0: no voucher line would be written
    NoReceivableAccount, // the party's currency is missing or has no receivable account
    NoBankAccount, // the bank is missing or has no account
    NoDiscountAccount, // a discount and the currency has no discount account
    NoWriteOffAccount, // a write-off without its account
    NoExchangeAccount, // a conversion difference and the currency has no account for it
    Unbalanced, // the voucher would not balance
    AmountOverflow, // an amount that does not fit
};

struct RefusedReceipt
{
    qint64 id = 0;
    QString number; // ChequeNo, or the key when the receipt is gone
    ReceiptRefusal reason = ReceiptRefusal::NotFound;
    int line = 0; // the allocation's Seq, for an allocation's refusal
    Money difference; // AmountMismatch: the amount less the payments; Unbalanced: the voucher's

    // One line of the list shown to the user: "销售收款单 R0007: 第 2 行: 应收单据不存在".
    QString text(const ReceiptTables &tables = customerReceipts()) const;
    core::PostingNote note(const ReceiptTables &tables = customerReceipts()) const;
};

// The receipts a posting run takes: not posted (an empty Posted counts as not posted), of a party
// that exists, in key order.
std::vector<qint64> unpostedReceiptIds(
    store::Database &db, const ReceiptTables &tables = customerReceipts());

// Posts the receipt `id` in one transaction (a savepoint inside the caller's); the voucher is
// dated the receipt's PaymentDate. Returns the refusal when it is left unposted, nothing written
// then. Throws store::Error with nothing written.
std::optional<RefusedReceipt> postReceipt(
    store::Database &db, qint64 id, const ReceiptTables &tables = customerReceipts());

// How a posting run (core::runPosting) checks and writes each receipt, as postReceipt() does,
// inside the run's transaction.
std::unique_ptr<core::DocumentPosting> receiptPosting(
    store::Database &db, const ReceiptTables &tables = customerReceipts());

// The whole posting of the receipt list's post command without its dialog (the generator and
// the benchmarks call it; the table locks are the caller's).
core::PostingResult postUnpostedReceipts(store::Database &db,
    const ReceiptTables &tables = customerReceipts(), const core::PostingProgress &progress = {});

} // namespace sales
