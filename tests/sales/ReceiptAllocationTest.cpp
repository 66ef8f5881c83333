// The rules of a receipt's line without a window: the offered discount, the fill rules and the
// checks a line passes before it is stored.
#include "sales/ReceiptAllocation.h"

#include <gtest/gtest.h>

namespace {

using sales::AllocationCheck;
using sales::FillRule;

// Money counts in ten-thousandths, so one cent is 100 raw units: cents(50000) is 500.00, or
// 5000000 raw.
Money cents(qint64 c)
{
    return Money::fromRaw(c * 100);
}

// The invoice amount stays at 500.00 whatever is owing, so a smaller owing stands for an invoice
// already paid in part. Without terms the discount is 0 % within 0 days.
sales::AllocatedInvoice invoiceOwing(qint64 owingCents, double discPC = 0, int discDays = 0)
{
    sales::AllocatedInvoice i;
    i.invoiceAmount = cents(50000);
    i.owing = cents(owingCents);
    i.discPC = discPC;
    i.discDays = discDays;
    i.invoiceDate = QDate(2026, 3, 1);
    return i;
}

struct ReceiptFillCase
{
    const char *name;
    FillRule rule;
    sales::AllocatedInvoice invoice;
    QDate paymentDate;
    // An empty optional means the rule leaves that amount blank, which is not the same as 0.
    std::optional<qint64> payment, discount, writeOff; // cents
};

void PrintTo(const ReceiptFillCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReceiptFillRules : public ::testing::TestWithParam<ReceiptFillCase>
{
};

TEST_P(ReceiptFillRules, FillTheLineFromTheInvoice)
{
    const ReceiptFillCase &c = GetParam();
    const sales::AllocationAmounts a = sales::fillAllocation(c.rule, c.invoice, c.paymentDate);
    // Keeps blank and zero apart. The division drops any fraction of a cent, so an amount just
    // below a full cent would show as one cent less.
    const auto asCents = [](const std::optional<Money> &m) -> std::optional<qint64> {
        if (!m)
            return std::nullopt;
        return m->raw() / 100;
    };
    EXPECT_EQ(asCents(a.payment), c.payment);
    EXPECT_EQ(asCents(a.discount), c.discount);
    EXPECT_EQ(asCents(a.writeOff), c.writeOff);
}

// 2 % of 500.00 within 10 days of 1 March: the discount is due until 11 March.
INSTANTIATE_TEST_SUITE_P(Rules, ReceiptFillRules,
    ::testing::Values(
        ReceiptFillCase { "DiscountDueOnItsLastDay", FillRule::PayDiscountIfDue,
            invoiceOwing(50000, 2, 10), QDate(2026, 3, 11), 49000, 1000, std::nullopt },
        ReceiptFillCase { "DiscountNotDueTheDayAfter", FillRule::PayDiscountIfDue,
            invoiceOwing(50000, 2, 10), QDate(2026, 3, 12), 50000, std::nullopt, std::nullopt },
        ReceiptFillCase { "NoTermsPaysInFull", FillRule::PayDiscountIfDue, invoiceOwing(50000),
            QDate(2026, 3, 2), 50000, std::nullopt, std::nullopt },
        ReceiptFillCase { "DiscountOfTheInvoiceAmountOnWhatIsLeft", FillRule::PayWithDiscount,
            invoiceOwing(20000, 2, 10), QDate(2026, 5, 1), 19000, 1000, std::nullopt },
        ReceiptFillCase { "DiscountRoundsHalfAwayFromZero", FillRule::PayWithDiscount,
            [] {
                // In raw units 1.5 % of 3333300 is 49999.5, which rounds up to 50000, or 5.00, and
                // leaves 328.33 to pay. Rounded down it would be 49999, and the comparison in
                // cents would see 499.
                auto i = invoiceOwing(33333, 1.5);
                i.invoiceAmount = cents(33333); // 1.5 % of 333.33 is 4.99995
                return i;
            }(),
            QDate(2026, 3, 2), 32833, 500, std::nullopt },
        ReceiptFillCase { "WithoutDiscount", FillRule::PayNoDiscount, invoiceOwing(50000, 2, 10),
            QDate(2026, 3, 2), 50000, std::nullopt, std::nullopt },
        ReceiptFillCase { "WriteOff", FillRule::WriteOff, invoiceOwing(12345), QDate(2026, 3, 2),
            std::nullopt, std::nullopt, 12345 }),
    [](const auto &info) { return std::string(info.param.name); });

struct ReceiptCheckCase
{
    const char *name;
    std::optional<qint64> payment, discount, writeOff; // cents
    // Empty means no account was entered; 0 is an entered account.
    std::optional<qint64> account;
    // The check does not look the account up itself; the caller tells it whether the account
    // exists.
    bool accountExists;
    AllocationCheck check;
    // What is left of the 500.00 after payment and discount, filled in where the write-off is
    // wrong or has to be asked for: 50000 - 30000 = 20000. The other outcomes expect 0.
    qint64 restCents;
};

void PrintTo(const ReceiptCheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReceiptLineChecks : public ::testing::TestWithParam<ReceiptCheckCase>
{
};

// The order shows where a line breaks two rules. With account 77 unknown and a discount that does
// not settle the invoice, the account is reported first.
TEST_P(ReceiptLineChecks, RefuseInTheirOrder)
{
    const ReceiptCheckCase &c = GetParam();
    // An empty amount must stay empty: with an account entered, a blank write-off asks about the
    // rest, while a write-off of 0 passes.
    const auto money = [](std::optional<qint64> v) -> std::optional<Money> {
        if (!v)
            return std::nullopt;
        return cents(*v);
    };
    const sales::AllocationVerdict v
        = sales::checkAllocation({ money(c.payment), money(c.discount), money(c.writeOff) },
            cents(50000), c.account, c.accountExists);
    EXPECT_EQ(v.check, c.check);
    EXPECT_EQ(v.rest, cents(c.restCents));
}

// The invoice owes 500.00; account 0 is an account like any other.
INSTANTIATE_TEST_SUITE_P(Checks, ReceiptLineChecks,
    ::testing::Values(
        ReceiptCheckCase { "PartPayment", 30000, {}, {}, {}, false, AllocationCheck::Passes, 0 },
        ReceiptCheckCase { "OverPaymentAndNegativeHaveNoBound", -100, {}, {}, {}, false,
            AllocationCheck::Passes, 0 },
        ReceiptCheckCase {
            "DiscountSettling", 49000, 1000, {}, {}, false, AllocationCheck::Passes, 0 },
        ReceiptCheckCase { "DiscountNotSettling", 30000, 1000, {}, {}, false,
            AllocationCheck::DiscountNotSettling, 0 },
        ReceiptCheckCase { "WriteOffWithoutAccount", 30000, {}, 20000, {}, false,
            AllocationCheck::WriteOffAccountMissing, 0 },
        ReceiptCheckCase { "UnknownAccountBeforeTheDiscount", 30000, 1000, {}, 77, false,
            AllocationCheck::WriteOffAccountUnknown, 0 },
        ReceiptCheckCase {
            "WriteOffSettling", 30000, {}, 20000, 0, true, AllocationCheck::Passes, 0 },
        ReceiptCheckCase { "WriteOffOfTheWrongAmount", 30000, {}, 15000, 0, true,
            AllocationCheck::WriteOffNotSettling, 20000 },
        ReceiptCheckCase { "AccountWithoutWriteOffAsks", 30000, {}, {}, 0, true,
            AllocationCheck::AskWriteOffRest, 20000 },
        ReceiptCheckCase {
            "AZeroWriteOffIsNotEmpty", 30000, {}, 0, 0, true, AllocationCheck::Passes, 0 },
        ReceiptCheckCase { "AccountOnASettlingLineAsksNothing", 50000, {}, {}, 0, true,
            AllocationCheck::Passes, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReceiptAllocation, AmountsReadAsTheLineTextsShowThem)
{
    // 123456780 raw is 12345.678. Thousands are grouped, a third decimal is kept when it is there,
    // and the trailing zero is dropped, but never below two decimals, as 200.00 shows.
    EXPECT_EQ(sales::allocationAmountText(Money::fromRaw(123456780)), "12,345.678");
    EXPECT_EQ(sales::allocationAmountText(cents(20000)), "200.00");
    EXPECT_EQ(sales::allocationAmountText(cents(-1050)), "-10.50");
}

} // namespace
