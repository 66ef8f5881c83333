#pragma once
// A company ready for sales invoice postings: currencies, taxes, item types and items of each
// costing kind, a task, a warehouse and customers, written with plain SQL, and invoices seeded by
// direct inserts.
#include "SalesFixture.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace salestest {

// Accounts of the fixture's chart, by what they are for.
namespace acct {
    inline constexpr qint64 receivable = 1100, foreignReceivable = 1200, stock = 1400;
    inline constexpr qint64 tax1 = 2300, tax2 = 2310;
    inline constexpr qint64 sales = 4000, service = 4100, taskSales = 4200;
    inline constexpr qint64 cogs = 5000, exchange = 7950;
} // namespace acct

// Items of the fixture.
namespace item {
    inline constexpr qint64 average = 10; // stocked, moving average 0.125 (standard 9.99)
    inline constexpr qint64 standard = 11; // stocked, standard cost 3.00 (average 7.77)
    inline constexpr qint64 service = 12; // not stocked
    inline constexpr qint64 noCostAccounts = 13; // stocked, average 1.00, no COGS or stock account
    inline constexpr qint64 zeroCost = 14; // stocked, average 0
    inline constexpr qint64 gone = 99; // no such item: its line has no sales account
} // namespace item

// Customers: 1 home currency (rate 1), 2 foreign at 2.5, 3 foreign at 2 without an exchange
// account, 4 of a currency that does not exist.
struct InvoiceLine
{
    InvoiceLine(QVariant item, double lineQuantity, qint64 price, QVariant task = {})
        : itemId(std::move(item))
        , quantity(lineQuantity)
        , priceCents(price)
        , taskId(std::move(task))
    { }

    QVariant itemId;
    double quantity = 0;
    qint64 priceCents = 0;
    QVariant taskId = {};
};

struct InvoiceTaxes
{
    QVariant tax1Id, tax2Id; // Tax rows 1 (account 2300), 2 (2310); no other exists
    QVariant tax1Code, tax2Code, tax1Rate, tax2Rate;
    QVariant codes[3];
    QVariant amountCents[3];
};

class InvoicePostingFixture : public SalesFixture
{
protected:
    void SetUp() override;

    // A printed, unposted invoice of period 4/2026 dated 2026-04-15 in warehouse 1.
    void addInvoice(qint64 id, const QString &number, qint64 customer, qint64 amountCents,
        const std::vector<InvoiceLine> &lines, const InvoiceTaxes &taxes = {}, bool printed = true);

    bool posted(qint64 id) const;
    // "Seq:account:cents" of the voucher of invoice `id`, in Seq order.
    QString voucherLines(qint64 id) const;
    // "item:warehouse:quantity" of the stock movements of invoice `id`.
    QString movements(qint64 id) const;
    double onHand(qint64 itemId, qint64 warehouseId = 1) const;
    // The customer's balance in cents; -1 when the customer has no row.
    qint64 balanceCents(qint64 customer) const;
    // The invariants every posting keeps: every voucher balances, every customer balance is the
    // sum of its posted invoices, the stock on hand the signed sum of the movements (a sale's
    // quantity counting negated), one voucher per posted invoice.
    void expectBooksAgree() const;
};

} // namespace salestest
