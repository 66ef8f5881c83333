#include "base/Gbk.h"
#include "base/Money.h"

#include <gtest/gtest.h>

TEST(Money, ParseFormatRoundTrip)
{
    EXPECT_EQ(Money::parse("1,234.5")->raw(), 12345000);
    EXPECT_EQ(Money::parse("(12.30)")->raw(), -123000);
    EXPECT_EQ(Money::fromDouble(1.2345).raw(), 12345);
    EXPECT_EQ(Money::fromRaw(-12345).toString(2), "-1.23");
    EXPECT_FALSE(Money::parse("abc").has_value());
}

TEST(Gbk, WidthsAndCuts)
{
    EXPECT_EQ(gbk::byteLength(QStringLiteral("演示帐套")), 8);
    EXPECT_EQ(gbk::cut(QStringLiteral("ab演示"), 3), QStringLiteral("ab"));
}
