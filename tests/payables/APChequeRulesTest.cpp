// What a cheque proposes and accepts per invoice, and what its posting applies: one table each.
#include "payables/APChequeRules.h"

#include <QDate>

#include <optional>

#include <gtest/gtest.h>

namespace {

using payables::ChequeInvoice;

// Turns cents into Money, whose raw value counts a hundred units to the cent: c(78400) is 784.00.
Money c(qint64 cents)
{
    return Money::fromRaw(cents * 100);
}

const QDate kCheque(2024, 3, 15);

// One row of the proposal table, in cents. An absent discount date means no discount, while an
// absent cheque date counts as in time. The default refusal is the message for paying too much; a
// credit names the other one.
struct ProposalCase
{
    const char *name;
    qint64 owing;
    qint64 discount;
    std::optional<QDate> discountDate;
    bool taken;
    std::optional<QDate> chequeDate;
    qint64 proposed;
    std::vector<qint64> accepted;
    std::vector<qint64> refused;
    const char *refusal = "支付金额超过应付款";
};

class ChequeProposal : public ::testing::TestWithParam<ProposalCase>
{
};

TEST_P(ChequeProposal, ProposesWhatTheBoundAccepts)
{
    const ProposalCase &p = GetParam();
    ChequeInvoice invoice;
    invoice.owing = c(p.owing);
    // The invoice amount equals what is owing, so each case starts with nothing paid.
    invoice.invoiceAmount = c(p.owing);
    invoice.discountAmount = c(p.discount);
    invoice.discountDate = p.discountDate;
    invoice.discountTaken = p.taken;
    const Money proposed = payables::proposedPayment(invoice, p.chequeDate);
    EXPECT_EQ(proposed, c(p.proposed));
    // Proposal and limit must agree, or the amount offered to the user would be refused on entry.
    EXPECT_TRUE(payables::paymentRefusal(invoice, p.chequeDate, proposed).isEmpty())
        << "the proposal is always accepted";
    for (qint64 a : p.accepted)
        EXPECT_TRUE(payables::paymentRefusal(invoice, p.chequeDate, c(a)).isEmpty()) << a;
    for (qint64 r : p.refused)
        EXPECT_EQ(
            payables::paymentRefusal(invoice, p.chequeDate, c(r)), QString::fromUtf8(p.refusal))
            << r;
}

// In time, the limit is owing less discount: 80000 - 1600 = 78400, so 79000 is refused although
// 80000 is owed. A day later the limit is the full 80000. A discount already taken is not deducted
// again, so 2000 is proposed, not 400. For a credit the limit works from below: -12000 up to 0
// passes and -12001 is refused.
INSTANTIATE_TEST_SUITE_P(Table, ChequeProposal,
    ::testing::Values(ProposalCase { "OnTheDiscountDate", 80000, 1600, kCheque, false, kCheque,
                          78400, { 78400, 50000 }, { 79000, 80000 } },
        ProposalCase { "ADayAfterTheDiscountDate", 80000, 1600, kCheque, false, kCheque.addDays(1),
            80000, { 80000 }, { 80001 } },
        ProposalCase { "NoDiscountDate", 80000, 1600, std::nullopt, false, kCheque, 80000,
            { 80000 }, { 80001 } },
        ProposalCase { "NoChequeDateCountsAsTheEarliestDay", 80000, 1600, kCheque, false,
            std::nullopt, 78400, {}, { 79000 } },
        ProposalCase { "TakenDiscountProposesAndAcceptsOwing", 2000, 1600, kCheque, true, kCheque,
            2000, { 2000, 400 }, { 2001 } },
        ProposalCase { "Credit", -12000, 0, std::nullopt, false, kCheque, -12000,
            { -12000, -500, 0 }, { -12001 }, "支付金额小于应付款" },
        ProposalCase { "NegativePaymentAgainstAPositiveInvoice", 80000, 0, std::nullopt, false,
            kCheque, 80000, { -1500 }, {} }),
    [](const auto &info) { return std::string(info.param.name); });

// One row of the posting table: the invoice and payment in cents, then the discount this payment
// earns, what is left owing and whether the discount counts as taken.
struct ApplyCase
{
    const char *name;
    qint64 amount, paid, discount;
    std::optional<QDate> discountDate;
    bool taken;
    QDate chequeDate;
    qint64 payment;
    qint64 discountNow, owingAfter;
    bool takenAfter;
};

class ChequeApply : public ::testing::TestWithParam<ApplyCase>
{
};

TEST_P(ChequeApply, TakesTheDiscountOnlyWhenThePaymentSettlesInTime)
{
    const ApplyCase &a = GetParam();
    ChequeInvoice invoice;
    invoice.invoiceAmount = c(a.amount);
    invoice.paidAmount = c(a.paid);
    invoice.discountAmount = c(a.discount);
    invoice.discountDate = a.discountDate;
    invoice.discountTaken = a.taken;
    // Amount less payments, ignoring any discount. In TakenBeforeStaysTaken this starts at 1500
    // and must end at 0 after a payment of 0, so applying a payment has to work out owing afresh,
    // with the taken discount included.
    invoice.owing = c(a.amount - a.paid);
    // Changes the invoice in place and returns only the discount earned by this payment, so the
    // checks below depend on this call having run.
    EXPECT_EQ(payables::applyPayment(invoice, a.chequeDate, c(a.payment)), c(a.discountNow));
    EXPECT_EQ(invoice.paidAmount, c(a.paid + a.payment));
    EXPECT_EQ(invoice.owing, c(a.owingAfter));
    EXPECT_EQ(invoice.discountTaken, a.takenAfter);
}

// The discount is earned when payments so far plus the discount reach the amount in time: 40000 +
// 33500 + 1500 = 75000. Signs carry through for a credit: -9800 - 200 = -10000. An invoice of zero
// earns none, even with a discount on record.
INSTANTIATE_TEST_SUITE_P(Table, ChequeApply,
    ::testing::Values(ApplyCase { "SettlesOnTime", 75000, 0, 1500, kCheque, false, kCheque, 73500,
                          1500, 0, true },
        ApplyCase { "PartFirst", 75000, 0, 1500, kCheque, false, kCheque, 40000, 0, 35000, false },
        ApplyCase {
            "RestOnTime", 75000, 40000, 1500, kCheque, false, kCheque, 33500, 1500, 0, true },
        ApplyCase {
            "ADayLate", 75000, 0, 1500, kCheque, false, kCheque.addDays(1), 73500, 0, 1500, false },
        ApplyCase {
            "CreditSettled", -10000, 0, -200, kCheque, false, kCheque, -9800, -200, 0, true },
        ApplyCase {
            "TakenBeforeStaysTaken", 75000, 73500, 1500, kCheque, true, kCheque, 0, 0, 0, true },
        ApplyCase {
            "InvoiceOfZeroNeverDiscounts", 0, 0, 100, kCheque, false, kCheque, 0, 0, 0, false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
