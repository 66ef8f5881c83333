// The amounts of a sale paid on the spot, typed in different orders into a header row: the due
// amount keeps four decimals when the lines change after the discount and is a whole unit when
// the discount is typed last; the change is always a whole unit and may be negative.
#include "core/CashAmounts.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"

#include <QVariant>

#include <vector>

namespace cashamountstest {

struct Typing
{
    const char *field; // "InvoiceAmount", "DiscPCDaZhe", "ShouKuan" or "CustomerID"
    QVariant value; // money as text ("12.34"), tenths as a double; empty: cleared
};

struct TypingCase
{
    const char *name;
    std::vector<Typing> steps;
    const char *due; // DiscAmountDaZhe after the last step, four decimals
    const char *change; // ZhaoLing
};

void PrintTo(const TypingCase &c, std::ostream *os)
{
    *os << c.name;
}

class CashAmountTypings : public testsupport::CompanyFixture,
                          public ::testing::WithParamInterface<TypingCase>
{
};

TEST_P(CashAmountTypings, KeepDueAndChange)
{
    store::Table header(db(), QStringLiteral("ARInvPAY"));
    header.open();
    core::CashAmountFields fields;
    fields.party = QStringLiteral("CustomerID");
    core::bindCashAmounts(header, fields);
    header.append();
    for (const Typing &t : GetParam().steps) {
        store::Field *f = header.fieldByName(QLatin1String(t.field));
        if (t.value.isNull())
            f->clear();
        else if (f->type() == store::FieldType::Currency)
            f->setAsMoney(*Money::parse(t.value.toString()));
        else if (f->type() == store::FieldType::Float)
            f->setAsFloat(t.value.toDouble());
        else
            f->setValue(t.value);
    }
    EXPECT_EQ(header.fieldByName(QStringLiteral("DiscAmountDaZhe"))->asMoney().toString(4),
        QLatin1String(GetParam().due));
    EXPECT_EQ(header.fieldByName(QStringLiteral("ZhaoLing"))->asMoney().toString(4),
        QLatin1String(GetParam().change));
}

const Typing amount(const char *v)
{
    return { "InvoiceAmount", QString::fromLatin1(v) };
}
const Typing discount(double tenths)
{
    return { "DiscPCDaZhe", tenths };
}
const Typing tendered(const char *v)
{
    return { "ShouKuan", QString::fromLatin1(v) };
}

INSTANTIATE_TEST_SUITE_P(Orders, CashAmountTypings,
    ::testing::Values(
        // 60.00 + 15.50, then 8 tenths: 60.40 rounded to a whole unit.
        TypingCase { "LinesThenDiscount",
            { amount("60.00"), amount("75.50"), discount(8), tendered("100") }, "60.0000",
            "40.0000" },
        // 8 tenths first, then 75.50: 60.40 kept with its cents; change 39.60 rounded to 40.
        TypingCase { "DiscountThenLines",
            { discount(8), amount("60.00"), amount("75.50"), tendered("100") }, "60.4000",
            "40.0000" },
        // 8.5 tenths before a line of 12.34: 10.489, four decimals kept.
        TypingCase { "SubCentDueKept", { discount(8.5), amount("12.34") }, "10.4890", "-10.0000" },
        TypingCase { "HalfUnitRoundsAway", { amount("53.75"), discount(7), tendered("50") },
            "38.0000", "12.0000" },
        TypingCase {
            "DiscountZeroTypedLast", { amount("12.34"), discount(0) }, "12.0000", "-12.0000" },
        TypingCase {
            "DiscountTenTypedLast", { amount("12.50"), discount(10) }, "13.0000", "-13.0000" },
        TypingCase {
            "DiscountAboveTenThenLines", { discount(12), amount("12.34") }, "12.3400", "-12.0000" },
        TypingCase { "TenderedBelowDue", { amount("85.50"), discount(9), tendered("70") },
            "77.0000", "-7.0000" },
        // The last line goes: the amount is emptied and nothing is due.
        TypingCase { "LastLineDeleted",
            { amount("40.00"), discount(9), tendered("50"), { "InvoiceAmount", QVariant() } },
            "0.0000", "50.0000" },
        // A new customer runs the amount's rule again: the whole unit gives way to the cents.
        TypingCase { "CustomerChanged",
            { amount("85.50"), discount(9), { "CustomerID", qint64(7) }, tendered("100") },
            "76.9500", "23.0000" }),
    [](const ::testing::TestParamInfo<TypingCase> &info) { return info.param.name; });

TEST(CashAmounts, DiscountIsStrictlyBetweenZeroAndTen)
{
    EXPECT_FALSE(core::isCashDiscount(std::nullopt));
    EXPECT_FALSE(core::isCashDiscount(0));
    EXPECT_FALSE(core::isCashDiscount(-1));
    EXPECT_FALSE(core::isCashDiscount(10));
    EXPECT_TRUE(core::isCashDiscount(9.99));
    EXPECT_TRUE(core::isCashDiscount(0.5));
    // A negative amount (a return typed as a sale) rounds away from zero too.
    EXPECT_EQ(core::cashDueAfterDiscount(Money::fromDouble(-53.75), 7), Money::fromInt(-38));
    EXPECT_EQ(core::cashChange(std::nullopt, std::nullopt), Money());
}

} // namespace cashamountstest
