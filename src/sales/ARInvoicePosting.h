#pragma once
#include "base/Money.h"
#include "core/PostingRun.h"

#include <QDate>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace ledger {
struct VoucherLinks;
}
namespace store {
class Database;
}

// Posting printed sales invoices (ARInv with their lines ARInvDet): the invoice is marked posted
// with the rate it was posted at, the customer's balance (CBalance) rises by the invoice amount,
// one unposted voucher is written through ledger::writeVoucher and every stocked line leaves the
// invoice's warehouse through the inventory movement writer (IHist, IBalance).
//
// An invoice is posted whole or not at all: everything it needs (its accounts, its balance, its
// quantities) is checked before the first write, and a posting run commits whole invoices in
// batches. The table locks between copies (JVCtl, ARInv, CBalance, IBalance) are the caller's:
// these routines only write.
namespace sales {

// The posting words: the voucher's source and type, and the movement word of the stock history.
QString salesSource(); // "销售"
QString invoiceType(); // "单据"

// One tax of an invoice: rate x the taxable amount whose code equals the tax's code, the first of
// the three that matches (codes compared as text, an empty code equal to an empty code), rounded
// as RoundOff(rate x amount) / 100; 0 when no code matches. Empty rates and amounts count as 0.
// Every sales document with the invoice's tax fields works its taxes out so.
struct TaxableAmounts
{
    std::array<QString, 3> codes;
    std::array<Money, 3> amounts;
};
Money invoiceTax(const QString &taxCode, double taxRate, const TaxableAmounts &taxable);

// The tables, fields and words of a family of invoices posted by these rules. Sales invoices
// (ARInv) and retail invoices (ARInvPOS) share every rule and differ only here. The names are
// the program's own, never user text, so they go into the SQL as they are.
struct InvoiceFamily
{
    QString header; // "ARInv": InvoiceNo, Posted, Printed, the party key, the tax fields ...
    QString lines; // "ARInvDet": Seq, Quantity, ItemID, UnitPrice, TaskID
    QString key; // "ARInvoiceID", in both tables and in IHist
    QString party; // "Customer", with CurrencyID
    QString partyKey; // "CustomerID", in the header, the party and the balance table
    QString balance; // "CBalance": the party's Balance
    QString source; // the voucher's Source and the stock movement's word: "销售"
    QString documentName; // "销售单据": "销售单据 " + number describes the voucher,
                          // "销售单据: " + number the movement
    QString partyMissing; // the refusal text of an invoice whose party is gone
    // Points the voucher at the party and the invoice.
    void (*link)(ledger::VoucherLinks &links, qint64 party, qint64 invoice) = nullptr;
};

// Sales invoices: ARInv, ARInvDet, Customer, CBalance, "销售".
const InvoiceFamily &salesInvoiceFamily();

// Why an invoice was left unposted.
enum class InvoiceRefusal {
    AlreadyPosted, // posted meanwhile (by another copy of the program)
    NotPrinted, // not printed (any more)
    NotFound, // deleted meanwhile
    CustomerMissing, // its customer (its family's party) is gone
    PeriodOutOfRange, // the period is empty or not 1 to 12
    NoWarehouse, // a stocked line and no warehouse for its stock to leave
    QuantityOutOfRange, // a line's quantity is not a finite number or beyond maxLineQuantity
    NoSalesAccount, // a line's item (or its task's type) has no sales account
    NoTaxAccount, // a tax that is not 0 and has no account
    NoReceivableAccount, // the customer's currency is missing or has no receivable account
    NoExchangeAccount, // a conversion difference and the currency has no account for it
    Unbalanced, // the invoice amount is not its lines plus its taxes
    AmountOverflow, // an amount that does not fit
};

struct RefusedInvoice
{
    qint64 id = 0;
    QString number; // InvoiceNo, or the key when the invoice is gone
    InvoiceRefusal reason = InvoiceRefusal::NotFound;
    int line = 0; // the line's Seq, for a line's refusal
    Money difference; // Unbalanced: the invoice amount less its lines and taxes
    const InvoiceFamily *family = &salesInvoiceFamily(); // its words

    // One line of the list shown to the user: "销售单据 INV0007: 第 2 行: 销售科目未输入".
    QString text() const;
    // The refusal as a posting run lists it, its reason an InvoiceRefusal.
    core::PostingNote note() const;
};

// The invoices a posting run takes: printed and not posted (an empty Posted counts as not
// posted), of a party that exists, by key. Without a family: sales invoices.
std::vector<qint64> printedUnpostedInvoiceIds(store::Database &db);
std::vector<qint64> printedUnpostedInvoiceIds(store::Database &db, const InvoiceFamily &family);

// Posts the invoice `id` on `postingDay` (the voucher's date) in one transaction (a savepoint
// inside the caller's). Returns the refusal when it is left unposted, nothing written then.
// Throws store::Error with nothing written.
std::optional<RefusedInvoice> postInvoice(store::Database &db, qint64 id, const QDate &postingDay);
std::optional<RefusedInvoice> postInvoice(
    store::Database &db, const InvoiceFamily &family, qint64 id, const QDate &postingDay);

// How a posting run (core::runPosting) checks and writes each invoice, as postInvoice() does,
// inside the run's transaction. `family` must outlive the posting.
std::unique_ptr<core::DocumentPosting> invoicePosting(store::Database &db, const QDate &postingDay);
std::unique_ptr<core::DocumentPosting> invoicePosting(
    store::Database &db, const InvoiceFamily &family, const QDate &postingDay);

// The whole posting of the invoice list's post command without its dialog (the company generator
// and the benchmarks call it; the table locks are the caller's): every printed, unposted invoice
// in key order through core::runPosting.
core::PostingResult postPrintedInvoices(
    store::Database &db, const QDate &postingDay, const core::PostingProgress &progress = {});
core::PostingResult postPrintedInvoices(store::Database &db, const InvoiceFamily &family,
    const QDate &postingDay, const core::PostingProgress &progress = {});

} // namespace sales
