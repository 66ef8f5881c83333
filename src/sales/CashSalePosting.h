#pragma once
#include "base/Money.h"
#include "core/PostingRun.h"
#include "ledger/VoucherWriter.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace store {
class Database;
}

// Posting sales paid on the spot: the cash sales (ARInvPAY) and, described the same way, the
// point-of-sale cash tickets (ARInvPOSPAY). For each printed, unposted document of a party that
// exists: the document is marked posted with its party currency's rate, one unposted voucher is
// written (the sales lines converted at that rate, the cost and stock lines, the bank line, the
// discount line, the exchange difference last) and every stocked line leaves the document's
// warehouse through the inventory movement writer. No party balance and no tax line.
//
// The bank line is the amount due rounded to cents; whatever the sale's lines come to beyond it
// (the discount, or the rounding of the due amount to a whole unit) goes to the currency's sales
// discount account, so every voucher balances. A document is posted whole or not at all: its
// accounts and amounts are checked before the first write.
namespace sales {

// What distinguishes one family of sales paid on the spot from another.
struct CashSaleTables
{
    QString header; // "ARInvPAY"
    QString lines; // "ARInvDetPAY"
    QString keyField; // "ARInvoicePAYID", in both tables, IHist and JV
    QString partyTable; // "Customer"
    QString partyField; // "CustomerID", in the header, the party table and JV
    QString source; // the voucher's words: "现款", "单据"
    QString transType;
    QString voucherText; // "现款销售单据 " + number
    QString stockWord; // IHist.TransType: "现款销售"
    QString stockText; // "现款销售单据: " + number
    QString documentWord; // the refusal list's: "现款销售单据"
    QString partyWord; // "客户": "客户不存在"
    // The voucher's links to the party and the document.
    std::optional<qint64> ledger::VoucherLinks::*partyLink = nullptr;
    std::optional<qint64> ledger::VoucherLinks::*documentLink = nullptr;
};

// The cash sales' tables and words.
const CashSaleTables &cashSaleTables();
// The point-of-sale cash tickets': ARInvPOSPAY, ARInvDetPOSPAY, BuyerID, "POS"/"单据".
const CashSaleTables &cashTicketTables();

// Why a document was left unposted.
enum class CashSaleRefusal {
    AlreadyPosted, // posted meanwhile (by another copy of the program)
    NotPrinted,
    NotFound, // deleted meanwhile
    PartyMissing,
    PeriodOutOfRange,
    NoWarehouse, // a stocked line and no warehouse
    QuantityOutOfRange,
    NoSalesAccount, // a line's item (or its task's type) has no sales account
    NoBank, // the bank is empty or gone
    NoBankAccount, // the bank has no ledger account
    NoCurrency, // the party's currency is gone
    NoDiscountAccount, // a discount line and the currency has no sales discount account
    NoExchangeAccount,
    Unbalanced, // the amount is not the sum of the lines
    AmountOverflow,
};

struct RefusedCashSale
{
    qint64 id = 0;
    QString number; // InvoiceNo, or the key when the document is gone
    CashSaleRefusal reason = CashSaleRefusal::NotFound;
    int line = 0; // the line's Seq, for a line's refusal
    Money difference; // Unbalanced: the amount less its lines
    QString documentWord;
    QString partyWord;

    // "现款销售单据 10001: 第 2 行: 销售科目未输入".
    QString text() const;
    core::PostingNote note() const;
};

// The documents a posting run takes: printed, not posted (an empty Posted counts as not posted),
// of a party that exists, in key order.
std::vector<qint64> printedUnpostedCashSaleIds(store::Database &db, const CashSaleTables &tables);

// Posts the document `id` on `postingDay` in one transaction (a savepoint inside the caller's).
// Returns the refusal when it is left unposted, nothing written then. Throws store::Error with
// nothing written.
std::optional<RefusedCashSale> postCashSale(
    store::Database &db, const CashSaleTables &tables, qint64 id, const QDate &postingDay);

// How a posting run (core::runPosting) checks and writes each document, inside the run's
// transaction.
std::unique_ptr<core::DocumentPosting> cashSalePosting(
    store::Database &db, const CashSaleTables &tables, const QDate &postingDay);

// The whole posting without its dialog (the company generator and the benchmarks call it; the
// table locks are the caller's): every printed, unposted document in key order.
core::PostingResult postPrintedCashSales(store::Database &db, const CashSaleTables &tables,
    const QDate &postingDay, const core::PostingProgress &progress = {});

} // namespace sales
