// Values the books cannot hold never reach them. A stock count, receipt or return written through
// the store (not the editor) with a quantity that is not a finite number or beyond what a line
// may move, a year, period or date out of range, or a negative unit cost, is listed as refused
// with nothing of it written, the run goes on, and every quantity on hand stays a finite number.
// Two +1e308 counts once left QtyOnHand infinite, and +inf then -inf left it empty.
#include "ReceiptFixture.h"

#include "core/PostingRun.h"
#include "inventory/StockCountPosting.h"
#include "inventory/StockMovement.h"
#include "inventory/StockPosting.h"

#include <limits>

namespace {

using inventorytest::TestLine;

constexpr double inf = std::numeric_limits<double>::infinity();

enum class Family { Count, Receipt, Return };

struct OutOfRangeCase
{
    const char *name;
    Family family;
    std::vector<TestLine> lines; // a count takes the quantities (its items have no cost)
    const char *header; // an assignment made on the document's header after it is written
    const char *text;
};

class OutOfRangePosting : public inventorytest::ReceiptFixture,
                          public ::testing::WithParamInterface<OutOfRangeCase>
{
protected:
    void SetUp() override
    {
        addVendor(1, "V1");
        addWarehouse(1, QStringLiteral("主仓库门市"));
        addStockItem(10, "A", 10000);
        setOnHand(10, 1, 100);
    }

    void addCount(qint64 id, const std::vector<TestLine> &lines)
    {
        addRow(QStringLiteral("IAdjust"),
            { { "AdjustmentID", id }, { "GLYear", 2024 }, { "GLPeriod", 3 },
                { "AdjDate", QStringLiteral("2024-03-20") }, { "WarehouseID", 1 }, { "Posted", 0 },
                { "SalesmanID", 1 }, { "AdjustmentTypeID", 1 } });
        int seq = 0;
        for (const TestLine &l : lines) {
            addRow(QStringLiteral("IAdjDet"),
                { { "AdjustmentID", id }, { "Seq", ++seq }, { "ItemID", l.itemId },
                    { "Quantity", l.quantity } });
        }
    }

    // Document `id` of the family, its number 1000 + id.
    void addDocumentOf(Family family, qint64 id, const std::vector<TestLine> &lines)
    {
        if (family == Family::Count)
            addCount(id, lines);
        else
            addDocument(receiptFamily(family), id, QString::number(1000 + id), 1, 1, lines);
    }

    static const inventory::ReceiptFamily &receiptFamily(Family family)
    {
        return family == Family::Return ? inventory::purchaseReturns()
                                        : inventory::purchaseReceipts();
    }

    std::unique_ptr<core::DocumentPosting> postingOf(Family family)
    {
        if (family == Family::Count)
            return inventory::stockCountPosting(*db());
        return inventory::receiptPosting(*db(), receiptFamily(family));
    }

    QString headerTable(Family family) const
    {
        return family == Family::Count ? QStringLiteral("IAdjust")
                                       : receiptFamily(family).headerTable;
    }

    QString keyField(Family family) const
    {
        return family == Family::Count ? QStringLiteral("AdjustmentID")
                                       : receiptFamily(family).keyField;
    }

    bool isPosted(Family family, qint64 id) const
    {
        return scalar(QStringLiteral("SELECT Posted FROM %1 WHERE %2 = ?")
                          .arg(headerTable(family), keyField(family)),
                   { id })
                   .toLongLong()
            != 0;
    }

    int movementsOf(Family family, qint64 id) const
    {
        // A return's key goes into ReceiptID too, under its own word.
        const QString field = family == Family::Count ? QStringLiteral("AdjustmentID")
                                                      : QStringLiteral("ReceiptID");
        return scalar(QStringLiteral("SELECT count(*) FROM IHist WHERE %1 = ?").arg(field), { id })
            .toInt();
    }

    void expectEveryBalanceFinite()
    {
        for (const inventory::UnsoundBalance &b : inventory::unsoundBalances(*db()))
            ADD_FAILURE() << "item " << b.itemId << ", warehouse " << b.warehouseId << ": "
                          << b.quantity.toString().toStdString();
    }
};

TEST_P(OutOfRangePosting, IsRefusedWithNothingWrittenAndTheRunGoesOn)
{
    const OutOfRangeCase &c = GetParam();
    addDocumentOf(c.family, 7, c.lines);
    if (*c.header)
        db()->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = 7")
                       .arg(headerTable(c.family), QLatin1String(c.header), keyField(c.family)));
    addDocumentOf(c.family, 8, { { 10, 2, 10000 } });

    const core::PostingResult r = core::runPosting(*db(), *postingOf(c.family), { 7, 8 });

    EXPECT_FALSE(r.error) << r.error->text().toStdString();
    EXPECT_EQ(r.posted, 1);
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].document, 7);
    EXPECT_EQ(r.refused[0].text, QString::fromUtf8(c.text));
    EXPECT_FALSE(isPosted(c.family, 7));
    EXPECT_EQ(movementsOf(c.family, 7), 0);
    EXPECT_TRUE(isPosted(c.family, 8));
    EXPECT_EQ(averageRaw(10), 10000);
    EXPECT_DOUBLE_EQ(onHand(10, 1), c.family == Family::Return ? 98 : 102);
    expectEveryBalanceFinite();
    expectBalancesFollowMovements();
}

constexpr double beyond = inventory::maxLineQuantity * 2;

INSTANTIATE_TEST_SUITE_P(Refusal, OutOfRangePosting,
    ::testing::Values(OutOfRangeCase { "CountInfinite", Family::Count, { { 10, inf, 0 } }, "",
                          "盘点 7: 数量超出范围" },
        OutOfRangeCase {
            "CountMinusInfinite", Family::Count, { { 10, -inf, 0 } }, "", "盘点 7: 数量超出范围" },
        // Finite, but twice of it is not.
        OutOfRangeCase {
            "CountHuge", Family::Count, { { 10, 1e308, 0 } }, "", "盘点 7: 数量超出范围" },
        // The first line would have been written before the second was met.
        OutOfRangeCase { "CountSecondLineBeyond", Family::Count,
            { { 10, 5, 0 }, { 10, -beyond, 0 } }, "", "盘点 7: 数量超出范围" },
        OutOfRangeCase { "ReceiptYearBefore", Family::Receipt, { { 10, 1, 10000 } },
            "GLYear = 1988", "进货单 1007 (3/1988): 会计年度必须在 1989 和 2050之间" },
        OutOfRangeCase { "ReceiptYearAfter", Family::Receipt, { { 10, 1, 10000 } }, "GLYear = 2051",
            "进货单 1007 (3/2051): 会计年度必须在 1989 和 2050之间" },
        OutOfRangeCase { "ReceiptYearEmpty", Family::Receipt, { { 10, 1, 10000 } }, "GLYear = NULL",
            "进货单 1007 (3/0): 会计年度必须在 1989 和 2050之间" },
        OutOfRangeCase { "ReceiptPeriodZero", Family::Receipt, { { 10, 1, 10000 } }, "GLPeriod = 0",
            "进货单 1007 (0/2024): 月份必须在1和12之间" },
        OutOfRangeCase { "ReceiptPeriodThirteen", Family::Receipt, { { 10, 1, 10000 } },
            "GLPeriod = 13", "进货单 1007 (13/2024): 月份必须在1和12之间" },
        OutOfRangeCase { "ReceiptPeriodEmpty", Family::Receipt, { { 10, 1, 10000 } },
            "GLPeriod = NULL", "进货单 1007 (0/2024): 月份必须在1和12之间" },
        OutOfRangeCase { "ReceiptDateEmpty", Family::Receipt, { { 10, 1, 10000 } },
            "ReceiptDate = NULL", "进货单 1007 (3/2024): 日期未输入" },
        OutOfRangeCase { "ReceiptDateNotADate", Family::Receipt, { { 10, 1, 10000 } },
            "ReceiptDate = '2024-02-30'", "进货单 1007 (3/2024): 日期未输入" },
        OutOfRangeCase { "ReceiptUnitCostNegative", Family::Receipt,
            { { 10, 1, 10000 }, { 10, 1, -1 } }, "", "进货单 1007 (3/2024): 单价不能小于0" },
        OutOfRangeCase { "ReceiptQuantityInfinite", Family::Receipt, { { 10, inf, 0 } }, "",
            "进货单 1007 (3/2024): 数量超出范围" },
        // An item deleted since keeps no average, which had stopped the huge quantity before.
        OutOfRangeCase { "ReceiptOfAGoneItemHuge", Family::Receipt, { { 99, 1e308, 0 } }, "",
            "进货单 1007 (3/2024): 数量超出范围" },
        OutOfRangeCase { "ReturnYearAfter", Family::Return, { { 10, 1, 10000 } }, "GLYear = 2051",
            "进货退货单 1007 (3/2051): 会计年度必须在 1989 和 2050之间" },
        OutOfRangeCase { "ReturnPeriodThirteen", Family::Return, { { 10, 1, 10000 } },
            "GLPeriod = 13", "进货退货单 1007 (13/2024): 月份必须在1和12之间" },
        OutOfRangeCase { "ReturnDateEmpty", Family::Return, { { 10, 1, 10000 } },
            "ReceiptDate = NULL", "进货退货单 1007 (3/2024): 日期未输入" },
        OutOfRangeCase { "ReturnUnitCostNegative", Family::Return, { { 10, 1, -10000 } }, "",
            "进货退货单 1007 (3/2024): 单价不能小于0" },
        OutOfRangeCase { "ReturnQuantityBeyond", Family::Return, { { 99, beyond, 0 } }, "",
            "进货退货单 1007 (3/2024): 数量超出范围" }),
    [](const auto &info) { return std::string(info.param.name); });

// The edges themselves post: the years 1989 and 2050, periods 1 and 12, a unit cost of 0 and a
// count of the largest quantity a line may move, which leaves a finite balance.
TEST_F(OutOfRangePosting, TheEdgesOfEachRangePost)
{
    addDocument(inventory::purchaseReceipts(), 7, "1007", 1, 1, { { 10, 1, 0 } });
    db()->exec(
        QStringLiteral("UPDATE IReceipt SET GLYear = 1989, GLPeriod = 1 WHERE ReceiptID = 7"));
    addDocument(inventory::purchaseReturns(), 8, "1008", 1, 1, { { 10, 1, 0 } });
    db()->exec(
        QStringLiteral("UPDATE UnIReceipt SET GLYear = 2050, GLPeriod = 12 WHERE UnReceiptID = 8"));
    addCount(9, { { 10, inventory::maxLineQuantity, 0 } });
    addCount(10, { { 10, -inventory::maxLineQuantity, 0 }, { 10, inventory::maxLineQuantity, 0 } });

    EXPECT_EQ(inventory::postDocument(*db(), inventory::purchaseReceipts(), 7), std::nullopt);
    EXPECT_EQ(inventory::postDocument(*db(), inventory::purchaseReturns(), 8), std::nullopt);
    const core::PostingResult counts
        = core::runPosting(*db(), *inventory::stockCountPosting(*db()), { 9, 10 });
    EXPECT_EQ(counts.posted, 2);
    EXPECT_TRUE(counts.refused.empty());
    EXPECT_DOUBLE_EQ(onHand(10, 1), 100 + inventory::maxLineQuantity);
    expectEveryBalanceFinite();
}

// The check the company generator runs after its postings finds every balance that is not a
// finite number, on either back end, and nothing else.
TEST_F(OutOfRangePosting, UnsoundBalancesAreFound)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        qint64 item;
        QVariant quantity;
        bool sound;
    } rows[] = {
        { 20, inf, false },
        { 21, -inf, false },
        { 22, QVariant(), false },
        { 23, nan, false }, // SQLite keeps a NaN as null
        { 24, std::numeric_limits<double>::max(), true },
        { 25, -0.5, true },
    };
    for (const auto &r : rows) {
        db()->exec(QStringLiteral(
                       "INSERT INTO IBalance (ItemID, WarehouseID, QtyOnHand) VALUES (?, 1, ?)"),
            { r.item, r.quantity });
    }
    std::vector<qint64> found;
    for (const inventory::UnsoundBalance &b : inventory::unsoundBalances(*db())) {
        EXPECT_EQ(b.warehouseId, 1);
        found.push_back(b.itemId);
    }
    EXPECT_EQ(found, (std::vector<qint64> { 20, 21, 22, 23 }));
}

} // namespace
