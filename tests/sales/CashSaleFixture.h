#pragma once
// The invoice posting company with banks and a currency at rate 3, for cash sales: cash sales
// seeded by direct inserts.
#include "ARInvoicePostingFixture.h"

#include <QString>

#include <vector>

namespace salestest {

namespace bank {
    inline constexpr qint64 home = 1; // currency 1, account 1010
    inline constexpr qint64 dollar = 2; // currency 2, account 1020
    inline constexpr qint64 rate3 = 3; // currency 5 (rate 3), account 1030
    inline constexpr qint64 noAccount = 4; // currency 1, no ledger account
    inline constexpr qint64 gone = 9;
} // namespace bank
// Customer 5 buys in currency 5 (rate 3, exchange account 7950, discount account 4900).

class CashSaleFixture : public InvoicePostingFixture
{
protected:
    void SetUp() override;

    // A printed, unposted cash sale of period 4/2026 dated 2026-04-15 in warehouse 1; `dueRaw`
    // is DiscAmountDaZhe in ten-thousandths.
    void addCashSale(qint64 id, const QString &number, qint64 customer, qint64 bankId,
        qint64 amountCents, qint64 dueRaw, const std::vector<InvoiceLine> &lines,
        bool printed = true);

    bool cashSalePosted(qint64 id) const;
    // "Seq:account:cents" of the voucher of cash sale `id`, in Seq order.
    QString cashVoucherLines(qint64 id) const;
    // Every voucher balances; one voucher per posted cash sale; stock on hand is the signed sum
    // of the movements.
    void expectCashBooksAgree() const;
};

} // namespace salestest
