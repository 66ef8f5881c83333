// What posting a receipt writes (invoice amounts, the customer's balance, the voucher's lines in
// their slots, JVAmount, its date), what it refuses with nothing written, and runs of several
// receipts: key order, a customer gone, a failure part way.
#include "ReceiptFixture.h"

#include "sales/ReceiptPosting.h"
#include "store/Database.h"

using namespace salestest;

namespace {

struct ReceiptAllocated
{
    qint64 invoice;
    qint64 owingCents;
    qint64 payCents, discountCents, writeOffCents;
};

struct ReceiptCase
{
    const char *name;
    qint64 customer;
    qint64 bank;
    qint64 chequeCents;
    std::vector<ReceiptAllocated> allocations; // Seq 1, 2, ...
    // 0 would seed a row holding 0, which is a different start from having none.
    qint64 balanceBefore; // -1: no CBalance row
    const char *voucher; // "Seq:account:cents"
    qint64 jvAmountCents;
    // One entry per allocation: the test indexes it by the allocation's position.
    std::vector<const char *> invoices; // "paid:discount:writeoff:owing", by allocation
    qint64 balanceAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the struct's bytes.
void PrintTo(const ReceiptCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReceiptPostCases : public ReceiptFixture, public ::testing::WithParamInterface<ReceiptCase>
{
};

// Builds receipt 3 from the case, posts it alone and compares what it left in ARPmt, JV, JVDet,
// ARInv and CBalance. The full books check would not fit here, because a case may start with a
// balance: PartPaymentOfTwo goes from 1000.00 to 550.00, where that check would expect -450.00.
TEST_P(ReceiptPostCases, SettlesTheInvoicesLowersTheBalanceAndWritesTheVoucher)
{
    const ReceiptCase &c = GetParam();
    if (c.balanceBefore >= 0)
        db()->exec("INSERT INTO CBalance (CustomerID, Balance) VALUES (?, ?)",
            { c.customer, c.balanceBefore * 100 });
    addReceipt(3, QStringLiteral("R0003"), c.customer, c.bank, c.chequeCents);
    int seq = 0;
    for (const ReceiptAllocated &a : c.allocations) {
        const qint64 invoice = a.invoice;
        // The invoice was 10.00 more and 10.00 of it paid before.
        addPostedInvoice(invoice, QStringLiteral("I%1").arg(invoice), c.customer,
            a.owingCents + 1000, a.owingCents);
        // The account goes in only with a write-off, so lines without one also cover an empty
        // account.
        addAllocation(3, ++seq, invoice, a.payCents, a.discountCents, a.writeOffCents,
            a.writeOffCents ? QVariant(receipt::writeOffAccount) : QVariant());
    }

    ASSERT_EQ(sales::postReceipt(*db(), 3), std::nullopt);

    EXPECT_TRUE(receiptPosted(3));
    EXPECT_EQ(receiptVoucher(3), c.voucher);
    EXPECT_EQ(
        scalar("SELECT JVAmount FROM JV WHERE PaymentID = 3").toLongLong(), c.jvAmountCents * 100);
    // Date, period and year are the receipt's, and the voucher itself starts unposted.
    EXPECT_EQ(rowsText("SELECT Source || '/' || TransType || '/' || TransDescription || '/' ||"
                       " TransDate || '/' || CustomerID || '/' || GLPeriod || '/' || GLYear ||"
                       " '/' || Posted FROM JV WHERE PaymentID = 3"),
        QStringLiteral("销售/收款/收款单 R0003/2026-05-10/%1/5/2026/0").arg(c.customer));
    for (std::size_t i = 0; i < c.allocations.size(); ++i)
        EXPECT_EQ(invoiceAmounts(c.allocations[i].invoice), c.invoices[i]) << i;
    EXPECT_EQ(balanceCents(c.customer), c.balanceAfter);
    // Raw amounts are summed, as the voucher text above is cut to whole cents.
    EXPECT_EQ(rowsText("SELECT JVID FROM JVDet GROUP BY JVID HAVING sum(GLAmount) <> 0"), "");
}

// Seq is a fixed slot, not a running number: 1 receivable, 2 bank, 3 discount, 5 write-off, 6
// exchange difference; a slot without an amount is left out. In Rate4DiscountAndWriteOff the
// invoices fall by 97.50 + 2.50 + 15.00 + 5.00 = 120.00 and the bank gets 112.50, both
// unconverted, while discount and write-off are booked at rate 4 as 10.00 and 20.00. Slot 6 takes
// -22.50 so that the lines sum to 0. JVAmount is the debit side, 112.50 + 10.00 + 20.00 = 142.50.
INSTANTIATE_TEST_SUITE_P(Receipts, ReceiptPostCases,
    ::testing::Values(
        ReceiptCase { "PlainPayment", 1, receipt::homeBank, 70000, { { 11, 70000, 70000, 0, 0 } },
            -1, "1:1100:-70000 2:1010:70000", 70000, { "71000:0:0:0" }, -70000 },
        ReceiptCase { "PartPaymentOfTwo", 1, receipt::homeBank, 45000,
            { { 11, 30000, 30000, 0, 0 }, { 12, 40000, 15000, 0, 0 } }, 100000,
            "1:1100:-45000 2:1010:45000", 45000, { "31000:0:0:0", "16000:0:0:25000" }, 55000 },
        ReceiptCase { "Discount", 1, receipt::homeBank, 39200, { { 11, 40000, 39200, 800, 0 } }, -1,
            "1:1100:-40000 2:1010:39200 3:4900:800", 40000, { "40200:800:0:0" }, -40000 },
        ReceiptCase { "WriteOffOnTheSecondAllocationOnly", 1, receipt::homeBank, 13000,
            { { 11, 10000, 10000, 0, 0 }, { 12, 5000, 3000, 0, 2000 } }, -1,
            "1:1100:-15000 2:1010:13000 5:6900:2000", 15000, { "11000:0:0:0", "4000:0:2000:0" },
            -15000 },
        ReceiptCase { "Rate4DiscountAndWriteOff", 5, receipt::rate4Bank, 11250,
            { { 11, 10000, 9750, 250, 0 }, { 12, 2000, 1500, 0, 500 } }, -1,
            "1:1200:-12000 2:1050:11250 3:4900:1000 5:6900:2000 6:7950:-2250", 14250,
            { "10750:250:0:0", "2500:0:500:0" }, -12000 },
        ReceiptCase { "NegativeSettledTotal", 1, receipt::homeBank, -5000,
            { { 11, 10000, -5000, 0, 0 } }, -1, "1:1100:5000 2:1010:-5000", 5000,
            { "-4000:0:0:15000" }, 5000 }),
    [](const auto &info) { return std::string(info.param.name); });

// Refusals -----------------------------------------------------------------------------------

struct ReceiptRefusalCase
{
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture; each works on the
    // fixture it is handed.
    void (*seed)(ReceiptFixture &f);
    sales::ReceiptRefusal reason;
    // Seq of the allocation at fault, 0 when the receipt as a whole is refused.
    int line;
    const char *text;
};

void PrintTo(const ReceiptRefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

// The seeding lambdas are not members, so the protected helpers they call are made public here.
// Their static_cast holds because the test passes its own object.
class ReceiptPostRefused : public ReceiptFixture,
                           public ::testing::WithParamInterface<ReceiptRefusalCase>
{
public:
    using ReceiptFixture::addAllocation;
    using ReceiptFixture::addPostedInvoice;
    using ReceiptFixture::addReceipt;
    using ReceiptFixture::db;
};

// Invoice 11, owing 100.00, is there in each case; the seed adds receipt 4 and its flaw. A seed
// keeps to one flaw, since the test compares the exact reason, line and text.
TEST_P(ReceiptPostRefused, LeaveTheReceiptUnpostedWithNothingWritten)
{
    const ReceiptRefusalCase &c = GetParam();
    addPostedInvoice(11, QStringLiteral("I11"), 1, 10000);
    c.seed(*this);

    const std::optional<sales::RefusedReceipt> refused = sales::postReceipt(*db(), 4);

    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, c.reason);
    EXPECT_EQ(refused->line, c.line);
    EXPECT_EQ(refused->text(), QString::fromUtf8(c.text));
    // A receipt posted beforehand stays posted; the others must not keep the mark.
    EXPECT_EQ(receiptPosted(4), c.reason == sales::ReceiptRefusal::AlreadyPosted);
    EXPECT_EQ(rowCount(QStringLiteral("JV")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("JVDet")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("CBalance")), 0);
    EXPECT_EQ(invoiceAmounts(11), "0:0:0:10000");
}

INSTANTIATE_TEST_SUITE_P(Receipts, ReceiptPostRefused,
    ::testing::Values(
        ReceiptRefusalCase { "OrphanAllocation",
            [](ReceiptFixture &f) {
                auto &r = static_cast<ReceiptPostRefused &>(f);
                // 150.00 matches the two payments, 100.00 + 50.00, so the amounts give no reason
                // to refuse and the missing invoice does.
                r.addReceipt(4, QStringLiteral("R4"), 1, receipt::homeBank, 15000);
                r.addAllocation(4, 1, 11, 10000);
                // Invoice 99 is gone; its write-off would have unbalanced the voucher.
                r.addAllocation(4, 2, 99, 5000, 0, 1000, receipt::writeOffAccount);
            },
            sales::ReceiptRefusal::InvoiceMissing, 2, "销售收款单 R4: 第 2 行: 应收单据不存在" },
        ReceiptRefusalCase { "AmountUnlikeTheAllocations",
            [](ReceiptFixture &f) {
                auto &r = static_cast<ReceiptPostRefused &>(f);
                // 120.00 received less 100.00 allocated gives the 20.00 in the message.
                r.addReceipt(4, QStringLiteral("R4"), 1, receipt::homeBank, 12000);
                r.addAllocation(4, 1, 11, 10000);
            },
            sales::ReceiptRefusal::AmountMismatch, 0,
            "销售收款单 R4: 收款金额与分配的收款金额相差 20.00" },
        ReceiptRefusalCase { "EmptyAmountWithAllocations",
            [](ReceiptFixture &f) {
                auto &r = static_cast<ReceiptPostRefused &>(f);
                // An empty amount counts as 0: 0 - 100.00 = -100.00.
                r.addReceipt(4, QStringLiteral("R4"), 1, receipt::homeBank, QVariant());
                r.addAllocation(4, 1, 11, 10000);
            },
            sales::ReceiptRefusal::AmountMismatch, 0,
            "销售收款单 R4: 收款金额与分配的收款金额相差 -100.00" },
        ReceiptRefusalCase { "WriteOffWithoutAccount",
            [](ReceiptFixture &f) {
                auto &r = static_cast<ReceiptPostRefused &>(f);
                r.addReceipt(4, QStringLiteral("R4"), 1, receipt::homeBank, 9000);
                // The write-off is not part of the amount comparison: 90.00 received equals 90.00
                // paid. The currency's default account, 6900, does not step in for the empty one.
                r.addAllocation(4, 1, 11, 9000, 0, 1000);
            },
            sales::ReceiptRefusal::NoWriteOffAccount, 1, "销售收款单 R4: 第 1 行: 销帐科目未输入" },
        ReceiptRefusalCase { "BankGone",
            [](ReceiptFixture &f) {
                auto &r = static_cast<ReceiptPostRefused &>(f);
                r.addReceipt(4, QStringLiteral("R4"), 1, 77, 10000);
                r.addAllocation(4, 1, 11, 10000);
            },
            sales::ReceiptRefusal::NoBankAccount, 0, "销售收款单 R4: 银行科目未输入" },
        ReceiptRefusalCase { "ExchangeDifferenceWithoutAccount",
            [](ReceiptFixture &f) {
                auto &r = static_cast<ReceiptPostRefused &>(f);
                // In the home currency a discount balances by itself, as in the Discount case
                // above; in currency 3 it leaves a difference, and there is no account to take it.
                r.db()->exec("UPDATE Customer SET CurrencyID = 3 WHERE CustomerID = 1");
                r.addReceipt(4, QStringLiteral("R4"), 1, receipt::homeBank, 9500);
                r.addAllocation(4, 1, 11, 9500, 500);
            },
            sales::ReceiptRefusal::NoExchangeAccount, 0,
            "销售收款单 R4: 货币的汇兑损益科目未输入" },
        ReceiptRefusalCase { "AlreadyPosted",
            [](ReceiptFixture &f) {
                auto &r = static_cast<ReceiptPostRefused &>(f);
                r.addReceipt(4, QStringLiteral("R4"), 1, receipt::homeBank, 10000);
                r.addAllocation(4, 1, 11, 10000);
                // No WHERE is needed, as receipt 4 is the only one. No voucher is seeded with it,
                // so the count of 0 still holds.
                r.db()->exec("UPDATE ARPmt SET Posted = 1");
            },
            sales::ReceiptRefusal::AlreadyPosted, 0, "销售收款单 R4: 已经登帐" }),
    [](const auto &info) { return std::string(info.param.name); });

// Runs ---------------------------------------------------------------------------------------

class ReceiptPost : public ReceiptFixture
{
};

// Receipt n pays the 100.00 of invoice 10 + n. Of the five receipts 0, 1 and 5 are posted, 3 is
// refused and 2 is passed over, so a refusal must not stop the run: 5 comes after 3.
TEST_F(ReceiptPost, ARunTakesReceiptsInKeyOrderListsRefusalsAndLeavesThoseOfAGoneCustomer)
{
    for (qint64 id = 0; id <= 5; ++id)
        addPostedInvoice(10 + id, QStringLiteral("I%1").arg(10 + id), 1, 10000);
    // Entered out of order; 0 is a receipt like any other.
    for (qint64 id : { 5, 0, 3, 1 }) {
        addReceipt(id, QStringLiteral("R%1").arg(id), 1, receipt::homeBank, 10000);
        addAllocation(id, 1, 10 + id, 10000);
    }
    // Receipt 2's customer is gone: it is not taken and stays unposted.
    addCustomer(9, QStringLiteral("C9"));
    addReceipt(2, QStringLiteral("R2"), 9, receipt::homeBank, 10000);
    addAllocation(2, 1, 12, 10000);
    db()->exec("DELETE FROM Customer WHERE CustomerID = 9");
    // Receipt 3 names a deleted invoice.
    db()->exec("DELETE FROM ARInv WHERE ARInvoiceID = 13");

    // Receipt 3 is still listed, as its missing invoice counts only when it is posted; receipt 2
    // is in neither this list nor the refusals.
    EXPECT_EQ(sales::unpostedReceiptIds(*db()), (std::vector<qint64> { 0, 1, 3, 5 }));
    const core::PostingResult r = sales::postUnpostedReceipts(*db());

    EXPECT_EQ(r.posted, 3);
    // A refusal is reported in refused and does not set error.
    EXPECT_FALSE(r.error.has_value());
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].document, 3);
    EXPECT_EQ(rowsText("SELECT PaymentID FROM ARPmt WHERE Posted = 1 ORDER BY PaymentID"), "0 1 5");
    // Vouchers are numbered in key order.
    EXPECT_EQ(rowsText("SELECT PaymentID FROM JV ORDER BY JVNumber"), "0 1 5");
    EXPECT_EQ(balanceCents(1), -30000);
    expectReceiptBooksAgree();
}

// Each receipt must be all or nothing: 1 to 4 stay, 5 is undone and 6 to 8 are left unposted. A
// second run then picks up what is left.
TEST_F(ReceiptPost, AFailureAtTheNthReceiptLeavesWholeReceiptsOnly)
{
    SKIP_ON_SERVER("the failure is injected by a SQLite trigger");
    for (qint64 id = 1; id <= 8; ++id) {
        addPostedInvoice(100 + id, QStringLiteral("I%1").arg(id), 1, 5000);
        addPostedInvoice(200 + id, QStringLiteral("J%1").arg(id), 1, 3000);
        addReceipt(id, QStringLiteral("R%1").arg(id), 1, receipt::homeBank, 8000);
        addAllocation(id, 1, 100 + id, 5000);
        addAllocation(id, 2, 200 + id, 3000);
    }
    // Receipt 5's second invoice cannot be written: its mark and first invoice are in by then.
    db()->exec("CREATE TRIGGER FailFive BEFORE UPDATE ON ARInv WHEN NEW.ARInvoiceID = 205"
               " BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");

    const core::PostingResult r = sales::postUnpostedReceipts(*db());

    EXPECT_EQ(r.posted, 4);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.failedDocument, 5);
    for (qint64 id = 1; id <= 8; ++id) {
        EXPECT_EQ(receiptPosted(id), id <= 4) << id;
        // Invoice 105 comes before 205 in receipt 5, so its 0:0:0:5000 shows that the first write
        // was rolled back.
        EXPECT_EQ(invoiceAmounts(100 + id), id <= 4 ? "5000:0:0:0" : "0:0:0:5000") << id;
    }
    EXPECT_EQ(balanceCents(1), -4 * 8000);
    expectReceiptBooksAgree();

    // With the trigger gone the same call posts 5 to 8; the balance of -640.00 shows that 1 to 4
    // are not taken twice.
    db()->exec("DROP TRIGGER FailFive");
    const core::PostingResult rest = sales::postUnpostedReceipts(*db());
    EXPECT_EQ(rest.posted, 4);
    EXPECT_EQ(balanceCents(1), -8 * 8000);
    expectReceiptBooksAgree();
}

} // namespace
