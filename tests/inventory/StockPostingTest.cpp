// Posting purchase receipts and returns: the moving average as a table of cases, the rows a
// posting writes, refusals and warnings, and a failure in the middle of a run.
#include "ReceiptFixture.h"

#include "core/PostingRun.h"
#include "inventory/AverageCost.h"
#include "inventory/StockPosting.h"

#include <optional>
#include <stdexcept>

namespace {

using inventory::purchaseReceipts;
using inventory::purchaseReturns;
using inventorytest::ReceiptFixture;

// The parse result is dereferenced unchecked, so the text passed in must be a valid amount.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The average after one line, as the posting computes it.
struct AverageCase
{
    // Becomes the last part of the test's name, so it has to be unique in the suite and made of
    // letters and digits.
    const char *name;
    bool receipt; // else a return
    const char *average;
    // Stock before the line. The posting test below puts 6 and 4 in two warehouses and gets the
    // average for 10, so this is the item's total, not one warehouse's stock.
    double onHand;
    // Positive for a return too; the direction comes from `receipt`.
    double quantity;
    const char *cost;
    const char *expected; // nullptr: the average stays as it was
};

class AverageCostTest : public ::testing::TestWithParam<AverageCase>
{
};

TEST_P(AverageCostTest, GivesTheNewAverageOrKeepsTheOld)
{
    const AverageCase &c = GetParam();
    // Both functions return an empty optional when the old average should stand, which lets a
    // caller tell "keep it" from a computed average that happens to be equal.
    const std::optional<Money> got = c.receipt
        ? inventory::averageAfterReceipt(money(c.average), c.onHand, c.quantity, money(c.cost))
        : inventory::averageAfterReturn(money(c.average), c.onHand, c.quantity, money(c.cost));
    if (c.expected) {
        // Stops the test here, because the next line dereferences the result.
        ASSERT_TRUE(got.has_value());
        // Compared to four decimals, so an average left unrounded would show: 3 at 1.0001 must
        // give 1.0000 and not 1.0001.
        EXPECT_EQ(got->toString(4), money(c.expected).toString(4));
    } else {
        // The text after `<<` is evaluated only when the check fails, that is when there is a
        // value, so an empty result is not dereferenced.
        EXPECT_FALSE(got.has_value()) << got->toString(4).toStdString();
    }
}

// The cases that keep the average are those with no usable quotient. Returning 10 of 10 leaves
// nothing to divide by; returning 5 at 3.00 from 10 at 1.00 would leave 10.00 - 15.00, a negative
// value; receiving 5 into -10 still leaves -5 in stock. A return at exactly the average does give
// a result, equal to the old one.
INSTANTIATE_TEST_SUITE_P(Average, AverageCostTest,
    ::testing::Values(
        // 30.00 held + 22.50 received over 15.
        AverageCase { "WorkedExample", true, "3.00", 10, 5, "4.50", "3.50" },
        AverageCase { "NothingOnHand", true, "3.00", 0, 5, "4.00", "4.00" },
        // Stock carried at no cost adds no value but does count.
        AverageCase { "ZeroAverage", true, "0", 10, 5, "4.50", "1.50" },
        // Missing stock adds no value: 20.00 over 5.
        AverageCase { "NegativeStockBefore", true, "3.00", -5, 10, "2.00", "4.00" },
        AverageCase { "NegativeStockLeftAfter", true, "3.00", -10, 5, "2.00", nullptr },
        AverageCase { "QuantityZeroNothingOnHand", true, "3.00", 0, 0, "2.00", nullptr },
        // 3309.48 over 10 would round the average to 330.95.
        AverageCase {
            "QuantityZeroKeepsAnAverageOffCents", true, "330.948", 10, 0, "2.00", nullptr },
        AverageCase { "CostZeroNothingOnHand", true, "3.00", 0, 5, "0", nullptr },
        // 1.01 over 2 is 0.505: the half goes up.
        AverageCase { "HalfCentRoundsAwayFromZero", true, "1.00", 1, 1, "0.01", "0.51" },
        AverageCase { "FourDecimalCost", true, "0", 0, 3, "1.0001", "1.00" },
        AverageCase { "FractionalQuantity", true, "2.00", 0.5, 0.25, "5.00", "3.00" },
        // 52.50 - 22.50 over 10.
        AverageCase { "ReturnTakesItsValueOut", false, "3.50", 15, 5, "4.50", "3.00" },
        AverageCase { "ReturnAtTheAverageKeepsIt", false, "3.50", 15, 5, "3.50", "3.50" },
        AverageCase { "ReturnOfEverythingKeepsTheAverage", false, "3.50", 10, 10, "4.00", nullptr },
        AverageCase { "ReturnWorthMoreThanHeldKeepsIt", false, "1.00", 10, 5, "3.00", nullptr },
        AverageCase { "ReturnFromNegativeStockKeepsIt", false, "3.00", -2, 3, "1.00", nullptr },
        AverageCase { "ReturnFromZeroAverageKeepsIt", false, "0", 10, 3, "1.00", nullptr },
        AverageCase {
            "ReturnOfZeroKeepsAnAverageOffCents", false, "330.948", 10, 0, "2.00", nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

struct RateCase
{
    const char *name;
    const char *unitCost;
    // No rate, a rate of 0 and a rate of 1 give the same result: the cost is passed through
    // untouched.
    std::optional<double> rate;
    const char *expected;
};

class HomeUnitCostTest : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(HomeUnitCostTest, ConvertsByTheRateToCents)
{
    const RateCase &c = GetParam();
    EXPECT_EQ(inventory::homeUnitCost(money(c.unitCost), c.rate).toString(4),
        money(c.expected).toString(4));
}

// Rounding to cents belongs to the conversion. 4.5555 at rate 1 keeps its four decimals, while
// 0.01 x 0.5 = 0.005 goes up to 0.01 and 0.0149 x 0.3 = 0.00447 goes down to 0.00.
INSTANTIATE_TEST_SUITE_P(Rate, HomeUnitCostTest,
    ::testing::Values(RateCase { "WorkedExample", "4.55", 1.2, "5.46" },
        RateCase { "RateOneKeepsFourDecimals", "4.5555", 1.0, "4.5555" },
        RateCase { "RateZeroKeepsIt", "4.5555", 0.0, "4.5555" },
        RateCase { "NoRateKeepsIt", "4.5555", std::nullopt, "4.5555" },
        RateCase { "HalfCentAwayFromZero", "0.01", 0.5, "0.01" },
        RateCase { "BelowHalfCentDown", "0.0149", 0.3, "0.00" }),
    [](const auto &info) { return std::string(info.param.name); });

// Overflow is reported by an exception, not by an empty result, which would mean that the average
// stays. The refusal case "ValueBeyondAnAmount" below shows how a posting turns such an overflow
// into a refused document.
TEST(AverageCostOverflow, AValueBeyondAnAmountThrows)
{
    EXPECT_THROW(inventory::averageAfterReceipt(money("1.00"), 0, 1e30, money("1000.00")),
        std::overflow_error);
    // In ten-thousandths 900000000000000 is 9e18, still within 64 bits, so it is the
    // multiplication by 1e9 that goes out of range.
    EXPECT_THROW(inventory::homeUnitCost(money("900000000000000"), 1e9), std::overflow_error);
}

// Postings ------------------------------------------------------------------------------------

class ReceiptPostingTest : public ReceiptFixture
{
protected:
    void SetUp() override
    {
        // Vendor 1 has no exchange rate, so its costs are posted as entered; vendor 2 has the rate
        // 1.2.
        addVendor(1, "V1");
        addVendor(2, "V2", 1.2);
        addWarehouse(1, QStringLiteral("主仓库门市"));
        addWarehouse(2, QStringLiteral("门市二"));
        // Amounts in the tables are whole ten-thousandths: 30000 is an average of 3.00. The costs
        // in the document lines below use the same unit.
        addStockItem(10, "A", 30000);
    }

    // Reads the first movement of a document as a list of eight columns, which the tests address
    // by position, so the order of the SELECT must not change. The list is empty if there is no
    // such row. Returns keep their number in ReceiptID as well, hence the extra condition on
    // TransType.
    QVariantList movement(qint64 receipt, const QString &word)
    {
        store::Statement st = db()->prepare(QStringLiteral(
            "SELECT ItemID, WarehouseID, GLYear, GLPeriod, TransDate, Quantity, UnitCost,"
            " TransDescription FROM IHist WHERE ReceiptID = ? AND TransType = ? ORDER BY IHistID"));
        st.bindAll({ receipt, word });
        QVariantList row;
        // Reads one row only; a document with several lines yields its first movement, by IHistID.
        if (st.step()) {
            for (int i = 0; i < st.columnCount(); ++i)
                row << st.column(i);
        }
        return row;
    }
};

TEST_F(ReceiptPostingTest, WorkedExampleWritesMovementAverageAndBalance)
{
    setOnHand(10, 1, 6);
    setOnHand(10, 2, 4);
    // Document 7 with the number 1001, vendor 1, warehouse 1: 5 of item 10 at 4.50, with the order
    // reference PO-9.
    addDocument(purchaseReceipts(), 7, "1001", 1, 1, { { 10, 5, 45000 } }, "PO-9");

    const core::PostingResult r
        = core::runPosting(*db(), *inventory::receiptPosting(*db(), purchaseReceipts()),
            inventory::unpostedDocuments(*db(), purchaseReceipts()));

    EXPECT_EQ(r.posted, 1);
    EXPECT_EQ(r.rows, 1);
    EXPECT_TRUE(r.refused.empty());
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_TRUE(posted(purchaseReceipts(), 7));
    // The average runs over both warehouses: 10 x 3.00 + 5 x 4.50 = 52.50 over 15 is 3.50. With
    // the 6 of warehouse 1 alone it would be 40.50 over 11, or 3.68.
    EXPECT_EQ(averageRaw(10), 35000);
    // Only the receipt's own warehouse gains stock, 6 + 5; the 4 in the other one stay.
    EXPECT_DOUBLE_EQ(onHand(10, 1), 11);
    EXPECT_DOUBLE_EQ(onHand(10, 2), 4);
    const QVariantList row = movement(7, QStringLiteral("进货"));
    ASSERT_EQ(row.size(), 8);
    EXPECT_EQ(row[0].toLongLong(), 10);
    EXPECT_EQ(row[1].toLongLong(), 1);
    EXPECT_EQ(row[2].toInt(), 2024);
    EXPECT_EQ(row[3].toInt(), 3);
    EXPECT_EQ(row[4].toString(), QStringLiteral("2024-03-15"));
    EXPECT_DOUBLE_EQ(row[5].toDouble(), 5);
    EXPECT_EQ(row[6].toLongLong(), 45000);
    EXPECT_EQ(row[7].toString(), QStringLiteral("进货单: 1001   订单: PO-9"));
    expectBalancesFollowMovements();
}

TEST_F(ReceiptPostingTest, ForeignVendorCostsAreConvertedToCents)
{
    addDocument(purchaseReceipts(), 7, "1001", 2, 1, { { 10, 1, 45500 } });
    // An empty result means that the document was posted; a refusal comes back as a note.
    EXPECT_EQ(inventory::postDocument(*db(), purchaseReceipts(), 7), std::nullopt);
    const QVariantList row = movement(7, QStringLiteral("进货"));
    ASSERT_FALSE(row.isEmpty());
    // 4.55 x 1.2 = 5.46. The movement stores the converted cost, and as nothing was held before,
    // the same figure becomes the average.
    EXPECT_EQ(row[6].toLongLong(), 54600);
    EXPECT_EQ(row[7].toString(), QStringLiteral("进货单: 1001"));
    EXPECT_EQ(averageRaw(10), 54600);
}

TEST_F(ReceiptPostingTest, ASecondLineOfTheSameItemSeesTheFirst)
{
    // All 10 are in one warehouse, at the average of 3.00 from SetUp.
    setOnHand(10, 1, 10);
    // 30.00 + 22.50 over 15 = 3.50; then 52.50 + 5 x 6.50 = 85.00 over 20 = 4.25.
    addDocument(purchaseReceipts(), 7, "1001", 1, 1, { { 10, 5, 45000 }, { 10, 5, 65000 } });
    inventory::postDocument(*db(), purchaseReceipts(), 7);
    // The second line has to start from the average and stock left by the first. Worked from the
    // state before the receipt it would give 30.00 + 32.50 over 15, which is 4.17.
    EXPECT_EQ(averageRaw(10), 42500);
    EXPECT_DOUBLE_EQ(onHand(10, 1), 20);
    expectBalancesFollowMovements();
}

// Item 99 has no row in Item, so there is no place to keep an average. The goods still came in, so
// the movement and the balance are written all the same.
TEST_F(ReceiptPostingTest, AnItemDeletedSinceStillMovesStockWithoutAnAverage)
{
    addDocument(purchaseReceipts(), 7, "1001", 1, 1, { { 99, 4, 10000 } });
    EXPECT_EQ(inventory::postDocument(*db(), purchaseReceipts(), 7), std::nullopt);
    EXPECT_DOUBLE_EQ(onHand(99, 1), 4);
    EXPECT_EQ(scalar("SELECT count(*) FROM IHist WHERE ItemID = 99").toInt(), 1);
    // Just item 10 from SetUp: posting must not create the lost item.
    EXPECT_EQ(rowCount("Item"), 1);
}

TEST_F(ReceiptPostingTest, AReceiptWhoseVendorWasDeletedIsPostedWithAWarning)
{
    addDocument(purchaseReceipts(), 7, "1001", 55, 1, { { 10, 2, 12345 } });
    // The receipt must still be listed although vendor 55 has no row; a listing that required the
    // vendor would leave it unposted without a word.
    ASSERT_EQ(inventory::unpostedDocuments(*db(), purchaseReceipts()).size(), 1u);
    const core::PostingResult r
        = core::runPosting(*db(), *inventory::receiptPosting(*db(), purchaseReceipts()), { 7 });
    EXPECT_EQ(r.posted, 1);
    // A warning goes with a document that was posted, a refusal with one that was not, so `posted`
    // is 1 here as well.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(
        r.warnings[0].text, QStringLiteral("进货单 1001 (3/2024): 供应商不存在, 按输入的单价登帐"));
    // Without a vendor there is no rate, so the cost is neither converted nor rounded: 1.2345
    // keeps its four decimals.
    EXPECT_EQ(movement(7, QStringLiteral("进货")).value(6).toLongLong(), 12345);
}

struct RefusalCase
{
    const char *name;
    std::vector<inventorytest::TestLine> lines;
    // The complete message in UTF-8, with the document number and the period before the reason.
    const char *text;
};

// The fixture already derives from the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in that base a second time.
class ReceiptRefusalTest : public ReceiptPostingTest,
                           public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ReceiptRefusalTest, LeavesTheReceiptUnpostedAndTheRunGoesOn)
{
    const RefusalCase &c = GetParam();
    addDocument(purchaseReceipts(), 7, "1001", 1, 1, c.lines);
    // A good receipt after the bad one. It shows that the run goes on, and the figures checked at
    // the end must come from it alone.
    addDocument(purchaseReceipts(), 8, "1002", 1, 1, { { 10, 1, 10000 } });
    const core::PostingResult r
        = core::runPosting(*db(), *inventory::receiptPosting(*db(), purchaseReceipts()), { 7, 8 });
    EXPECT_EQ(r.posted, 1);
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].text, QString::fromUtf8(c.text));
    EXPECT_FALSE(posted(purchaseReceipts(), 7));
    EXPECT_TRUE(posted(purchaseReceipts(), 8));
    // No line of a refused receipt may remain, including good ones that stood before the bad line.
    EXPECT_EQ(scalar("SELECT count(*) FROM IHist WHERE ReceiptID = 7").toInt(), 0);
    EXPECT_EQ(averageRaw(10), 10000);
    // This check finds leftovers that the average would hide. A good first line of 2 at 1.00 gives
    // the same average of 1.00 as receipt 8, but it would make the stock 3 instead of 1.
    EXPECT_DOUBLE_EQ(onHand(10, 1), 1);
}

// In the overflow case the second line is 1e12 x 1000.00 = 1e15, or 1e19 in ten-thousandths,
// beyond the 64-bit limit of about 9.22e18.
INSTANTIATE_TEST_SUITE_P(Refusal, ReceiptRefusalTest,
    ::testing::Values(RefusalCase { "QuantityNegative", { { 10, -3, 10000 } },
                          "进货单 1001 (3/2024): 数量不能小于0" },
        // The good first line is not written either.
        RefusalCase { "QuantityBelowZeroAfterAGoodLine", { { 10, 2, 10000 }, { 10, -0.5, 10000 } },
            "进货单 1001 (3/2024): 数量不能小于0" },
        // The first line is written before the second meets the overflow: it is rolled back.
        RefusalCase { "ValueBeyondAnAmount", { { 10, 2, 10000 }, { 10, 1e12, 10000000 } },
            "进货单 1001 (3/2024): 金额超出范围, 无法登帐" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReceiptPostingTest, AReceiptPostedMeanwhileIsNotPostedTwice)
{
    addDocument(purchaseReceipts(), 7, "1001", 1, 1, { { 10, 5, 45000 } });
    EXPECT_EQ(inventory::postDocument(*db(), purchaseReceipts(), 7), std::nullopt);
    const std::optional<inventory::ReceiptNote> again
        = inventory::postDocument(*db(), purchaseReceipts(), 7);
    // The second call must answer with a note of its own kind, so that a caller can tell a
    // document already posted from one refused for its content.
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->kind, inventory::ReceiptNote::AlreadyPosted);
    // 5 and not 10: the second call moved no stock.
    EXPECT_DOUBLE_EQ(onHand(10, 1), 5);
}

TEST_F(ReceiptPostingTest, ALongDescriptionIsCutToFiftyBytes)
{
    // "进货单: " is 8 bytes, the number 10, "   订单: " 9: 23 of the reference's 40 fit.
    addDocument(purchaseReceipts(), 7, "1234567890", 1, 1, { { 10, 1, 10000 } },
        QStringLiteral("订单订单订单订单订单订单订单订单订单订单"));
    inventory::postDocument(*db(), purchaseReceipts(), 7);
    // Characters count two bytes each here. Eleven of them take 22 of the 23 bytes left, and a
    // twelfth would be split, so the text ends after eleven, at 49 bytes.
    EXPECT_EQ(movement(7, QStringLiteral("进货")).value(7).toString(),
        QStringLiteral("进货单: 1234567890   订单: 订单订单订单订单订单订"));
}

// A line of quantity 0, received or returned: posted with its movement row of 0; the stock on hand
// and the average stay as they were (an average off whole cents too); a warehouse without a
// balance row for the item gets one of 0.
struct ZeroCase
{
    const char *name;
    bool receipt; // else a return
    // An empty value and 0 are different starts: no balance row at all, or a row that holds
    // nothing.
    std::optional<double> heldBefore; // the warehouse's balance row; nothing: none
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; otherwise
// it would print the bytes of the struct.
void PrintTo(const ZeroCase &c, std::ostream *os)
{
    *os << c.name;
}

class ZeroQuantityPosting : public ReceiptPostingTest,
                            public ::testing::WithParamInterface<ZeroCase>
{
};

TEST_P(ZeroQuantityPosting, WritesAMovementOfZeroAndChangesNothingHeld)
{
    const ZeroCase &c = GetParam();
    const inventory::ReceiptFamily &family = c.receipt ? purchaseReceipts() : purchaseReturns();
    // The movement's TransType, by which movement() tells a receipt from a return with the same
    // number.
    const QString word = c.receipt ? QStringLiteral("进货") : QStringLiteral("进退货");
    // An average of 330.948, off whole cents. Any recalculation would round it to 330.95, so an
    // unchanged value proves that none was stored.
    addStockItem(11, "B", 3309480);
    // Stock in the other warehouse keeps the item's total above zero, so the average is not kept
    // merely because nothing is held.
    setOnHand(11, 2, 10);
    if (c.heldBefore)
        setOnHand(11, 1, *c.heldBefore);
    addDocument(family, 7, "1001", 1, 1, { { 11, 0, 25000 } });

    const core::PostingResult r = core::runPosting(*db(), *inventory::receiptPosting(*db(), family),
        inventory::unpostedDocuments(*db(), family));

    EXPECT_EQ(r.posted, 1);
    EXPECT_TRUE(r.refused.empty());
    // The zero line counts as a written row.
    EXPECT_EQ(r.rows, 1);
    EXPECT_TRUE(posted(family, 7));
    const QVariantList row = movement(7, word);
    ASSERT_EQ(row.size(), 8);
    EXPECT_EQ(row[0].toLongLong(), 11);
    EXPECT_EQ(row[1].toLongLong(), 1);
    EXPECT_DOUBLE_EQ(row[5].toDouble(), 0);
    EXPECT_EQ(row[6].toLongLong(), 25000);
    EXPECT_EQ(averageRaw(11), 3309480);
    // Exactly one row in both situations: created if it was missing, not doubled if it was there.
    EXPECT_EQ(
        scalar("SELECT count(*) FROM IBalance WHERE ItemID = 11 AND WarehouseID = 1").toInt(), 1);
    EXPECT_DOUBLE_EQ(onHand(11, 1), c.heldBefore.value_or(0));
    EXPECT_DOUBLE_EQ(onHand(11, 2), 10);
    expectBalancesFollowMovements();
}

INSTANTIATE_TEST_SUITE_P(Zero, ZeroQuantityPosting,
    ::testing::Values(ZeroCase { "ReceivedWithoutABalanceRow", true, std::nullopt },
        ZeroCase { "ReceivedIntoHeldStock", true, 4.0 },
        ZeroCase { "ReturnedWithoutABalanceRow", false, std::nullopt },
        ZeroCase { "ReturnedFromHeldStock", false, 4.0 }),
    [](const auto &info) { return std::string(info.param.name); });

// Returns -------------------------------------------------------------------------------------

TEST_F(ReceiptPostingTest, AReturnLowersStockAndTakesItsValueOut)
{
    setOnHand(10, 1, 10);
    // Item 11 has an average of 2.00 and no stock, so its line takes the balance below zero.
    addStockItem(11, "B", 20000);
    // 30.00 - 3 x 4.00 = 18.00 over 7.
    addDocument(purchaseReturns(), 9, "1002", 1, 1, { { 10, 3, 40000 }, { 11, 2, 20000 } }, "1001");
    const core::PostingResult r
        = core::runPosting(*db(), *inventory::receiptPosting(*db(), purchaseReturns()),
            inventory::unpostedDocuments(*db(), purchaseReturns()));
    EXPECT_EQ(r.posted, 1);
    EXPECT_TRUE(posted(purchaseReturns(), 9));
    EXPECT_DOUBLE_EQ(onHand(10, 1), 7);
    // 18.00 / 7 = 2.5714, rounded to 2.57.
    EXPECT_EQ(averageRaw(10), 25700);
    // No balance row yet: made with the negated quantity; nothing held keeps the average.
    EXPECT_DOUBLE_EQ(onHand(11, 1), -2);
    EXPECT_EQ(averageRaw(11), 20000);
    const QVariantList row = movement(9, QStringLiteral("进退货"));
    ASSERT_FALSE(row.isEmpty());
    // The movement of a return keeps the quantity positive; its TransType says that the goods went
    // out. The balance is what gets the minus sign.
    EXPECT_DOUBLE_EQ(row[5].toDouble(), 3);
    EXPECT_EQ(row[7].toString(), QStringLiteral("进货退货单: 1002   进货单: 1001"));
    // The return's number is in ReceiptID, where movement() found it; UnReceiptID stays empty.
    EXPECT_EQ(scalar("SELECT count(*) FROM IHist WHERE UnReceiptID IS NOT NULL").toInt(), 0);
    expectBalancesFollowMovements();
}

TEST_F(ReceiptPostingTest, AReturnWithoutReceiptNumberNamesItselfOnly)
{
    addDocument(purchaseReturns(), 9, "1002", 2, 1, { { 10, 1, 45500 } });
    inventory::postDocument(*db(), purchaseReturns(), 9);
    const QVariantList row = movement(9, QStringLiteral("进退货"));
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row[7].toString(), QStringLiteral("进货退货单: 1002"));
    // Returns are converted by the vendor's rate as receipts are: 4.55 x 1.2 = 5.46.
    EXPECT_EQ(row[6].toLongLong(), 54600);
}

// A failing run --------------------------------------------------------------------------------

TEST_F(ReceiptPostingTest, AFailureInTheMiddleOfARunLeavesWholeReceiptsOnly)
{
    SKIP_ON_SERVER("the failure is injected by a SQLite trigger");
    addStockItem(11, "B");
    // Ten receipts of three lines each, odd numbers into warehouse 2 and even ones into warehouse
    // 1. Item 10 comes twice in each, 1 and then 3, so the quantity 3 marks the third line and the
    // trigger fires after two lines of receipt 6 are already written.
    for (int id = 1; id <= 10; ++id) {
        addDocument(purchaseReceipts(), id, QString::number(1000 + id), 1, 1 + id % 2,
            { { 10, 1, 10000 + id }, { 11, 2, 20000 }, { 10, 3, 30000 } });
    }
    // The third line of receipt 6 cannot be written: receipts 1 to 5 must stay whole, 6 must
    // leave nothing behind, and the run must stop there.
    db()->exec(QStringLiteral(
        "CREATE TRIGGER FailSix BEFORE INSERT ON IHist WHEN NEW.ReceiptID = 6 AND NEW.Quantity = 3"
        " BEGIN SELECT RAISE(ABORT, 'disk on fire'); END"));

    const core::PostingResult r
        = core::runPosting(*db(), *inventory::receiptPosting(*db(), purchaseReceipts()),
            inventory::unpostedDocuments(*db(), purchaseReceipts()));

    EXPECT_EQ(r.posted, 5);
    // A database failure is reported in `error` together with the document, and it ends the run. A
    // refusal, by contrast, concerns one document and lets the next ones go ahead.
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.failedDocument, 6);
    for (int id = 1; id <= 10; ++id) {
        const int rows = scalar("SELECT count(*) FROM IHist WHERE ReceiptID = ?", { id }).toInt();
        // Either three rows or none; one or two would be a receipt posted in part.
        EXPECT_EQ(rows, id <= 5 ? 3 : 0) << "receipt " << id;
        EXPECT_EQ(posted(purchaseReceipts(), id), id <= 5) << "receipt " << id;
    }
    // Five whole receipts of 1 + 3 of item 10 make 20, and 5 x 2 of item 11 make 10. The two lines
    // of receipt 6 written before the failure would show up here as 21 and 12.
    EXPECT_DOUBLE_EQ(onHand(10, 1) + onHand(10, 2), 20);
    EXPECT_DOUBLE_EQ(onHand(11, 1) + onHand(11, 2), 10);
    expectBalancesFollowMovements();

    // Once the cause is gone the rest posts.
    db()->exec(QStringLiteral("DROP TRIGGER FailSix"));
    // The list is read again and now holds receipts 6 to 10, since the failed one was left
    // unposted.
    const core::PostingResult rest
        = core::runPosting(*db(), *inventory::receiptPosting(*db(), purchaseReceipts()),
            inventory::unpostedDocuments(*db(), purchaseReceipts()));
    EXPECT_EQ(rest.posted, 5);
    EXPECT_FALSE(rest.error.has_value());
    // Ten receipts of 4 each: none is missing and none was counted twice.
    EXPECT_DOUBLE_EQ(onHand(10, 1) + onHand(10, 2), 40);
    expectBalancesFollowMovements();
}

} // namespace
