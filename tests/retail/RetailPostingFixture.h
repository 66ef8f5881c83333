#pragma once
// A company ready for retail invoice postings and printing: currencies, two taxes, item types and
// items, a task, two warehouses and buyers, written with plain SQL, and retail invoices seeded by
// direct inserts.
#include "support/CompanyFixture.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace retailtest {

// Accounts of the fixture's chart, by what they are for.
namespace acct {
    inline constexpr qint64 receivable = 1100, foreignReceivable = 1200, stock = 1400;
    inline constexpr qint64 tax1 = 2300, tax2 = 2310;
    inline constexpr qint64 sales = 4000, service = 4100, taskSales = 4200;
    inline constexpr qint64 cogs = 5000, exchange = 7950;
} // namespace acct

// Items of the fixture.
namespace item {
    inline constexpr qint64 average = 10; // stocked, moving average 1.123
    inline constexpr qint64 service = 12; // not stocked
} // namespace item

// Buyers: 1 home currency (rate 1, tax number "TX-1"), 2 foreign at 3, 3 without a BBalance row
// either (home currency, no tax number).
struct RetailLine
{
    RetailLine(QVariant item, double lineQuantity, qint64 price, QString taxCodes = {},
        QVariant task = {}, QVariant job = {}, QString overDescription = {})
        : itemId(std::move(item))
        , quantity(lineQuantity)
        , priceCents(price)
        , codes(std::move(taxCodes))
        , taskId(std::move(task))
        , jobId(std::move(job))
        , ovDesc(std::move(overDescription))
    { }

    QVariant itemId;
    double quantity = 0;
    qint64 priceCents = 0;
    QString codes;
    QVariant taskId;
    QVariant jobId;
    QString ovDesc;
};

// The taxes as the editor stores them: tax 1 "G" (Tax row 1, "销售税", account 2300) and tax 2
// "P" (Tax row 2, "地方税", account 2310), with the taxable buckets.
struct RetailTaxes
{
    QVariant tax1Id, tax2Id;
    QVariant tax1Code, tax2Code, tax1Rate, tax2Rate;
    QVariant codes[3];
    QVariant amountCents[3];
};

// Tax 1 G at 6 % on 280.00 (16.80), tax 2 P at 10 % on 200.00 (20.00).
RetailTaxes twoTaxes();
// The 316.80 invoice: 2 x 100.00 "GP" and 1 x 80.00 "G" of the service item, with twoTaxes().
std::vector<RetailLine> twoTaxLines();

class RetailPostingFixture : public testsupport::CompanyFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A printed, unposted retail invoice of period 4/2026 dated 2026-04-15 in warehouse 1.
    void addInvoice(qint64 id, const QString &number, qint64 buyer, qint64 amountCents,
        const std::vector<RetailLine> &lines, const RetailTaxes &taxes = {}, bool printed = true);

    // Stock brought in before the test: a receipt movement and the balance it gives.
    void addStock(qint64 itemId, qint64 warehouseId, double quantity);

    bool posted(qint64 id) const;
    bool printed(qint64 id) const;
    // "Seq:account:cents" of the voucher of invoice `id`, in Seq order.
    QString voucherLines(qint64 id) const;
    // "item:warehouse:quantity" of the stock movements of invoice `id`.
    QString movements(qint64 id) const;
    QVariant onHand(qint64 itemId, qint64 warehouseId = 1) const;
    // The buyer's balance in cents; -1 when the buyer has no row.
    qint64 balanceCents(qint64 buyer) const;
    // What a checker reads from the tables alone: every voucher balances, each buyer's balance is
    // the sum of its posted retail invoices, the stock on hand the signed sum of the movements,
    // one voucher per posted retail invoice.
    void expectBooksAgree() const;

    static void settle();
};

} // namespace retailtest
