#pragma once
// A company ready for receipts: the invoice posting fixture's currencies and customers, a
// currency at rate 4 with its customer 5, a bank in each currency, and posted invoices and
// receipts seeded by direct inserts.
#include "ARInvoicePostingFixture.h"

#include <QString>
#include <QVariant>

namespace salestest {

// Banks: 1 home currency (account 1010), 2 foreign at 2.5 (1020), 5 foreign at 4 (1050).
// Customer 5 is in currency 5 (rate 4, receivable 1200, discount 4900, exchange 7950).
namespace receipt {
    inline constexpr qint64 homeBank = 1, foreignBank = 2, rate4Bank = 5;
    inline constexpr qint64 homeBankAccount = 1010, rate4BankAccount = 1050;
    inline constexpr qint64 writeOffAccount = 6900, discount = 4900;
} // namespace receipt

class ReceiptFixture : public InvoicePostingFixture
{
protected:
    void SetUp() override;

    // A posted invoice of `customer` dated 2026-04-01 owing `owingCents` of `amountCents`.
    void addPostedInvoice(qint64 id, const QString &number, qint64 customer, qint64 amountCents,
        qint64 owingCents = -1, const QVariant &discPC = {}, const QVariant &discDays = {});
    // An unposted receipt of period 5/2026 dated 2026-05-10; `amountCents` null: empty.
    void addReceipt(qint64 id, const QString &number, qint64 customer, qint64 bank,
        const QVariant &amountCents);
    void addAllocation(qint64 receipt, int seq, qint64 invoice, qint64 payCents,
        qint64 discountCents = 0, qint64 writeOffCents = 0, const QVariant &writeOffAccount = {});

    bool receiptPosted(qint64 id) const;
    // "Seq:account:cents" of the voucher of receipt `id`, in Seq order.
    QString receiptVoucher(qint64 id) const;
    // "paid:discount:writeoff:owing" in cents.
    QString invoiceAmounts(qint64 id) const;
    // The invariants receipts keep beside the invoices': every voucher balances; each
    // customer's balance is its posted invoices less what its posted receipts settled; each
    // invoice's Owing is its amount less paid, discount and write-off; one voucher per posted
    // receipt.
    void expectReceiptBooksAgree() const;
};

} // namespace salestest
