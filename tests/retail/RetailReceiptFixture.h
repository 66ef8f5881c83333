#pragma once
// A company ready for retail receipts: the retail posting fixture's currencies and buyers, a
// currency at rate 4 with its buyer 4, a bank in each currency, the accounts the editor checks,
// and posted retail invoices and retail receipts seeded by direct inserts.
#include "RetailPostingFixture.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace retailtest {

// Banks: 1 home currency (account 1010), 4 at rate 4 (account 1040). Currency 4: receivable
// 1200, discount 4900, exchange 7950, write-off 6900; buyer 4 is in it.
namespace rr {
    inline constexpr qint64 homeBank = 1, rate4Bank = 4;
    inline constexpr qint64 homeBankAccount = 1010, rate4BankAccount = 1040;
    inline constexpr qint64 writeOff = 6900, discount = 4900;
    inline constexpr qint64 rate4Buyer = 4;
} // namespace rr

class RetailReceiptFixture : public RetailPostingFixture
{
protected:
    void SetUp() override;

    // A posted retail invoice of `buyer` owing `owingCents` (-1: all) of `amountCents`.
    void addPostedInvoice(qint64 id, const QString &number, qint64 buyer, qint64 amountCents,
        qint64 owingCents = -1, const QDate &date = QDate(2026, 4, 1), const QVariant &discPC = {},
        const QVariant &discDays = {});
    // An unposted retail receipt of period 5/2026 dated 2026-05-10; `amountCents` null: empty.
    void addReceipt(
        qint64 id, const QString &number, qint64 buyer, qint64 bank, const QVariant &amountCents);
    void addAllocation(qint64 receipt, int seq, qint64 invoice, qint64 payCents,
        qint64 discountCents = 0, qint64 writeOffCents = 0, const QVariant &writeOffAccount = {});

    bool receiptPosted(qint64 id) const;
    // "Seq:account:cents" of the voucher of retail receipt `id`, in Seq order.
    QString receiptVoucher(qint64 id) const;
    // "paid:discount:writeoff:owing" in cents.
    QString invoiceAmounts(qint64 id) const;
    // What a checker reads from the tables alone: every voucher balances; each retail invoice's
    // Owing is its amount less paid, discount and write-off; one voucher naming the buyer per
    // posted retail receipt; each buyer's balance moved by what its posted receipts settled.
    void expectReceiptBooksAgree() const;
};

} // namespace retailtest
