// The retail invoice's tax machinery without a window: the buckets and the tax amounts.
#include "retail/ARInvoicePOSTaxes.h"

#include <gtest/gtest.h>

namespace {

using retail::TaxBuckets;

Money m(const char *text)
{
    return Money::fromDouble(QString::fromLatin1(text).toDouble());
}

// Fills the buckets from the first on, so rows may hold three pairs at most. An empty code stands
// for a free bucket in the middle, and buckets not listed stay as TaxBuckets creates them.
TaxBuckets buckets(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    TaxBuckets b;
    int n = 0;
    for (const auto &[code, amount] : rows) {
        b.codes[n] = QString::fromLatin1(code);
        // Tests for an empty text, which gives a zero amount without being parsed.
        b.amounts[n] = *amount ? m(amount) : Money();
        ++n;
    }
    return b;
}

// The buckets before and after one call; a refused letter expects both to be the same.
struct AddCase
{
    const char *name;
    TaxBuckets before;
    const char *letter;
    const char *amount;
    bool added;
    TaxBuckets after;
};

void PrintTo(const AddCase &c, std::ostream *os)
{
    *os << c.name;
}

class AddTaxableAmountCases : public ::testing::TestWithParam<AddCase>
{
};

// The order of the rule shows in the cases: a bucket with the same letter is used first, then the
// first free one, and otherwise the letter is refused.
TEST_P(AddTaxableAmountCases, FillsTheBucketsByTheRule)
{
    const AddCase &c = GetParam();
    // The call changes the buckets in place, so it works on a copy of the parameter.
    TaxBuckets b = c.before;
    EXPECT_EQ(retail::AddTaxableAmount(b, QString::fromLatin1(c.letter), m(c.amount)), c.added);
    // All three buckets are compared, so a refusal that had already changed one would be caught,
    // as would a freed bucket that kept its letter.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(b.codes[n], c.after.codes[n]) << "bucket " << n + 1;
        EXPECT_EQ(b.amounts[n], c.after.amounts[n]) << "bucket " << n + 1;
    }
}

// C goes from 5.00 to 7.50 with 2.50 added. V at 10.00 less 10.00 reaches zero and loses its
// letter, and K then prefers a freed bucket 1 to the free bucket 3.
INSTANTIATE_TEST_SUITE_P(Buckets, AddTaxableAmountCases,
    ::testing::Values(AddCase { "MatchingBucket", buckets({ { "V", "10.00" }, { "C", "5.00" } }),
                          "C", "2.50", true, buckets({ { "V", "10.00" }, { "C", "7.50" } }) },
        AddCase { "ReachingZeroFrees", buckets({ { "V", "10.00" }, { "C", "5.00" } }), "V",
            "-10.00", true, buckets({ { "", "" }, { "C", "5.00" } }) },
        AddCase { "FreedBucketOneFirst", buckets({ { "", "" }, { "C", "5.00" }, { "", "" } }), "K",
            "3.00", true, buckets({ { "K", "3.00" }, { "C", "5.00" }, { "", "" } }) },
        AddCase { "NewLetterTakesAmountAsItStands",
            buckets({ { "V", "1.00" }, { "", "" }, { "", "" } }), "C", "4.00", true,
            buckets({ { "V", "1.00" }, { "C", "4.00" }, { "", "" } }) },
        AddCase { "FourthLetterRefused",
            buckets({ { "V", "1.00" }, { "C", "2.00" }, { "K", "3.00" } }), "Q", "4.00", false,
            buckets({ { "V", "1.00" }, { "C", "2.00" }, { "K", "3.00" } }) }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MoveLineTaxes, ALineThatDoesNotFitChangesNothing)
{
    // The line "QR" could only fit once its former letters "K" left.
    TaxBuckets b = buckets({ { "V", "1.00" }, { "C", "2.00" }, { "K", "3.00" } });
    // An empty former code means a new line: nothing leaves, so Q finds no room.
    EXPECT_FALSE(retail::moveLineTaxes(b, QString(), Money(), QStringLiteral("Q"), m("1.00")));
    EXPECT_EQ(b.codes[2], QStringLiteral("K"));
    // The former amount goes out first: K's 3.00 less 3.00 frees bucket 3, and Q takes it with
    // 1.00.
    EXPECT_TRUE(
        retail::moveLineTaxes(b, QStringLiteral("K"), m("3.00"), QStringLiteral("Q"), m("1.00")));
    EXPECT_EQ(b.codes[2], QStringLiteral("Q"));
    EXPECT_EQ(b.amounts[2], m("1.00"));
    // Only the first three letters of a line count.
    TaxBuckets fresh;
    // A fourth letter would find no bucket, so the true result shows that D is passed over rather
    // than refused.
    EXPECT_TRUE(
        retail::moveLineTaxes(fresh, QString(), Money(), QStringLiteral("ABCD"), m("2.00")));
    EXPECT_EQ(fresh.codes[2], QStringLiteral("C"));
}

// The rate is a percentage, and tax is the expected amount in whole cents.
struct TaxCase
{
    const char *name;
    const char *code;
    double rate;
    TaxBuckets buckets;
    const char *tax;
};

void PrintTo(const TaxCase &c, std::ostream *os)
{
    *os << c.name;
}

class TaxAmounts : public ::testing::TestWithParam<TaxCase>
{
};

// The products are 33.33 × 17% = 5.6661, rounded to 5.67, 0.50 × 1% = 0.005, rounded to 0.01, and
// 12.50 × 3% = 0.375, rounded to 0.38. Halves go up, and the matching bucket may stand in any
// place.
TEST_P(TaxAmounts, RoundOffOfTheMatchingBucketTimesTheRate)
{
    const TaxCase &c = GetParam();
    EXPECT_EQ(retail::taxAmount(QString::fromLatin1(c.code), c.rate, c.buckets), m(c.tax));
}

INSTANTIATE_TEST_SUITE_P(Rates, TaxAmounts,
    ::testing::Values(TaxCase { "ThirdsAt17", "V", 17, buckets({ { "V", "33.33" } }), "5.67" },
        TaxCase { "HalfCentUp", "V", 1, buckets({ { "C", "9.00" }, { "V", "0.50" } }), "0.01" },
        TaxCase { "TwelveFiftyAt3", "K", 3, buckets({ { "K", "12.50" } }), "0.38" },
        TaxCase { "NoMatchingBucket", "P", 8, buckets({ { "V", "100.00" } }), "0.00" },
        TaxCase { "EmptyCodeAgainstAFreeBucket", "", 5, buckets({ { "V", "100.00" }, { "", "" } }),
            "0.00" }),
    [](const auto &info) { return std::string(info.param.name); });

// C.O.D. hides discount and days even when they are given. A zero discount drops its part, and
// missing net days read as 0.
TEST(RetailTexts, TermsAndTaxText)
{
    EXPECT_EQ(retail::termsText(true, 2.0, 10, 30), QStringLiteral("条款: C.O.D."));
    EXPECT_EQ(retail::termsText(false, 2.0, 10, 30), QStringLiteral("条款: 2% 10   剩下 30"));
    EXPECT_EQ(
        retail::termsText(false, 0.0, std::nullopt, std::nullopt), QStringLiteral("条款: 剩下 0"));
    EXPECT_EQ(retail::taxText(
                  QStringLiteral("增值税"), m("16.80"), QStringLiteral("消费税"), m("1234.5")),
        QStringLiteral("增值税: 16.80     消费税: 1,234.50"));
    // A zero tax is left out together with its name and the spaces between the two.
    EXPECT_EQ(retail::taxText(QStringLiteral("增值税"), Money(), QStringLiteral("消费税"), m("2")),
        QStringLiteral("消费税: 2.00"));
}

} // namespace
