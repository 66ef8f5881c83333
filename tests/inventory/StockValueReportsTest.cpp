// The stock value reports and their wizard: valuation by costing method, the five reports' groups
// and sums on a small hand-made stock, the wizard's selections and its pages.
#include "InventoryFixture.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "inventory/InvReportsForm.h"
#include "inventory/InventoryModule.h"
#include "inventory/StockValue.h"
#include "inventory/ValueReport.h"
#include "report/Page.h"
#include "report/Printing.h"
#include "store/Field.h"
#include "store/Query.h"
#include "support/MessageScript.h"
#include "support/TempDir.h"
#include "ui/Application.h"
#include "ui/Scaling.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

using namespace inventorytest;
using inventory::ValueReportKind;

namespace {

// The text must be a valid amount, since the parse result is dereferenced without a check.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Gathers the texts printed under one item name, page by page and in the order they stand on each
// page. Comparing the list with an expected one therefore checks the order and number of the
// printed lines as well as their content.
QStringList textsNamed(const report::PreparedReport &pages, const QString &name)
{
    QStringList out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const report::TextItem &item : pages.page(p).texts) {
            if (item.name == name)
                out << item.text;
        }
    }
    return out;
}

// Finds the first item with exactly this text, or gives null. The pointer leads into `pages`, so
// the prepared report must outlive its use.
const report::TextItem *firstText(const report::PreparedReport &pages, const QString &text)
{
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const report::TextItem &item : pages.page(p).texts) {
            if (item.text == text)
                return &item;
        }
    }
    return nullptr;
}

// Costing method 2 takes the standard cost; 1, 0 and no method take the average. An amount that is
// missing counts as 0 and is not replaced by the other one: method 2 without a standard cost gives
// 0 although an average is there.
TEST(StockValuation, UnitCostByCostingMethodAndValueRoundedHalfAwayFromZero)
{
    const struct
    {
        std::optional<int> method;
        std::optional<Money> standard, average;
        const char *unitCost;
    } costs[] = {
        { 2, money("9.99"), money("1.2345"), "9.99" },
        { 1, money("9.99"), money("1.2345"), "1.2345" },
        { std::nullopt, money("9.99"), money("1.2345"), "1.2345" }, // no type, or a lost one
        { 0, money("9.99"), money("1.2345"), "1.2345" }, { 2, std::nullopt, money("1.2345"), "0" },
        { std::nullopt, std::nullopt, std::nullopt, "0" }, // the item is gone
    };
    for (const auto &c : costs) {
        // The message prints a missing method as -1, which is not among the methods tested.
        EXPECT_EQ(inventory::valuationUnitCost(c.method, c.standard, c.average), money(c.unitCost))
            << c.method.value_or(-1) << " " << c.unitCost;
    }

    // The product is rounded once, to cents, with halves away from zero on both sides: 10 x 1.2345
    // = 12.345 becomes 12.35 and -10 gives -12.35. The case 1 x 1.005 guards against plain
    // floating-point rounding, because 1.005 as a double lies just below the half and would end as
    // 1.00.
    const struct
    {
        double quantity;
        const char *unitCost;
        const char *value;
    } values[] = { { 10, "1.2345", "12.35" }, { -3, "1.2345", "-3.70" },
        { -10, "1.2345", "-12.35" }, { 1, "1.005", "1.01" }, { 0, "7.50", "0" },
        { 2.5, "2.5", "6.25" }, { 0.333, "3", "1.00" }, { 7, "0.3333", "2.33" } };
    for (const auto &v : values) {
        EXPECT_EQ(inventory::stockValue(v.quantity, money(v.unitCost)), money(v.value))
            << v.quantity << " x " << v.unitCost;
    }
    // A quantity that is not a number has no value to print, so it is reported like an overflow.
    EXPECT_THROW(inventory::stockValue(std::nan(""), money("1")), std::overflow_error);
}

TEST(StockValueSelection, LabelAndWhereLineFollowTheReportsChoices)
{
    const inventory::ValueChoice north { 3, QStringLiteral("北仓") };
    // Type 0 is a real type, so whether something was chosen has to be read from the presence of
    // the id and not from its being nonzero.
    const inventory::ValueChoice typeZero { 0, QStringLiteral("配件") };
    // Nothing chosen: no id and no name.
    const inventory::ValueChoice none;
    const struct
    {
        ValueReportKind kind;
        // References to the three choices above, which live as long as the table does.
        const inventory::ValueChoice &warehouse, &type;
        const char *label;
        const char *where;
        // The parameters expected to be bound; an empty one means that its name must not appear
        // among them.
        std::optional<qint64> warehouseParam, typeParam;
    } cases[] = {
        { ValueReportKind::ByItem, north, typeZero, "仓库门市: 北仓     类别: 配件",
            "WHERE (WarehouseID = :WarehouseID) AND (ItemTypeID = :ItemTypeID)", 3, 0 },
        { ValueReportKind::ByItem, north, none, "仓库门市: 北仓",
            "WHERE (WarehouseID = :WarehouseID)", 3, std::nullopt },
        { ValueReportKind::ByItem, none, typeZero, "类别: 配件", "WHERE (ItemTypeID = :ItemTypeID)",
            std::nullopt, 0 },
        { ValueReportKind::ByItem, none, none, "", "", std::nullopt, std::nullopt },
        // The warehouse box is not offered: its choice is ignored.
        { ValueReportKind::ByItemWhse, north, typeZero, "类别: 配件",
            "WHERE (ItemTypeID = :ItemTypeID)", std::nullopt, 0 },
        { ValueReportKind::ByItemWhse, north, none, "", "", std::nullopt, std::nullopt },
        { ValueReportKind::ByType, north, typeZero, "仓库门市: 北仓",
            "WHERE (WarehouseID = :WarehouseID)", 3, std::nullopt },
        { ValueReportKind::ByTypeItem, north, typeZero, "仓库门市: 北仓",
            "WHERE (WarehouseID = :WarehouseID)", 3, std::nullopt },
        { ValueReportKind::ByTypeItemWhse, north, typeZero, "", "", std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        // Each case passes both choices, even to reports that offer only one box or none, so
        // valueSelection itself must drop those that do not belong to the kind.
        const inventory::ValueSelection s = inventory::valueSelection(c.kind, c.warehouse, c.type);
        const QString name = inventory::valueReportTitle(c.kind);
        EXPECT_EQ(s.label, QString::fromUtf8(c.label)) << name.toStdString();
        EXPECT_EQ(s.where, QString::fromUtf8(c.where)) << name.toStdString();
        // A name that was not bound reads as an empty QVariant. For type 0 this matters: the bound
        // 0 and the missing parameter must stay apart.
        EXPECT_EQ(s.params.value(QStringLiteral("WarehouseID")),
            c.warehouseParam ? QVariant(*c.warehouseParam) : QVariant())
            << name.toStdString();
        EXPECT_EQ(s.params.value(QStringLiteral("ItemTypeID")),
            c.typeParam ? QVariant(*c.typeParam) : QVariant())
            << name.toStdString();
    }
}

// Warehouses 1 北仓 and 2 南店; types 0 配件 (average), 5 标准 (standard), 6 其它 (average);
// items:
//   10 A100 type 0, average 1.2345, standard 9.99: 10 in 北仓, -3 in 南店
//   11 A200 type 5, average 3, standard 2.5: 2.5 in 北仓
//   12 B300 no type, average 0.3333: 7 in 南店
//   13 C400 type 99 (gone), average 1.005, standard 100: 1 in 北仓
//   14 D500 type 6, average 5: 0 in 南店
//   99 is gone from the items: 4 in 北仓
class StockValueReports : public InventoryFixture
{
protected:
    struct Stock
    {
        qint64 item;
        qint64 warehouse;
        double quantity;
    };
    // SetUp writes these rows to the database and the tests add them up on their own, so one table
    // feeds both sides of the comparison. A new row here also changes the printed lists and sums
    // in the tests below.
    static constexpr Stock kStock[] = { { 10, 1, 10 }, { 10, 2, -3 }, { 11, 1, 2.5 }, { 12, 2, 7 },
        { 13, 1, 1 }, { 14, 2, 0 }, { 99, 1, 4 } };

    void SetUp() override
    {
        addRow(QStringLiteral("Warehse"), { { "WarehouseID", 1 }, { "WarehouseName", "北仓" } });
        addRow(QStringLiteral("Warehse"), { { "WarehouseID", 2 }, { "WarehouseName", "南店" } });
        // Puts in one item type; the method is the costing method that valuation goes by, 1 for
        // average and 2 for standard.
        const auto type = [this](qint64 id, const char *name, int method) {
            addRow(QStringLiteral("ItemType"),
                { { "ItemTypeID", id }, { "TypeName", QString::fromUtf8(name) },
                    { "CostingMethod", method }, { "ItemTypeUpNO", id } });
        };
        type(0, "配件", 1);
        type(5, "标准", 2);
        type(6, "其它", 1);
        // Takes the costs as text and stores them as whole ten-thousandths, so 1.2345 becomes
        // 12345. The type is a QVariant so that an item can have none.
        const auto item = [this](qint64 id, const char *number, const char *name, QVariant type,
                              const char *average, const char *standard) {
            addRow(QStringLiteral("Item"),
                { { "ItemID", id }, { "ItemNo", QString::fromLatin1(number) },
                    { "ItemDescription", QString::fromUtf8(name) }, { "ItemTypeID", type },
                    { "SalesGLAccountID", 1 }, { "WgtAvgCost", qint64(money(average).raw()) },
                    { "StandardCost", qint64(money(standard).raw()) } });
        };
        // The average and standard costs differ in each item, so a value worked out from the wrong
        // one shows. Item 13 names a type that has no row, and item 99 of the stock table is left
        // out here on purpose: the reports must cope with both.
        item(10, "A100", "螺丝", 0, "1.2345", "9.99");
        item(11, "A200", "标准件", 5, "3", "2.5");
        item(12, "B300", "无类别", QVariant(), "0.3333", "0");
        item(13, "C400", "类别丢失", 99, "1.005", "100");
        item(14, "D500", "零库存", 6, "5", "0");
        for (const Stock &s : kStock) {
            addRow(QStringLiteral("IBalance"),
                { { "ItemID", s.item }, { "WarehouseID", s.warehouse },
                    { "QtyOnHand", s.quantity } });
        }
    }

    // The value worked out apart from the program: the unit cost in ten-thousandths by the
    // costing rule, the product in cents rounded half away from zero.
    static Money expectedValue(qint64 item, double quantity)
    {
        // Written out by hand instead of calling valuationUnitCost. Item 11 has the standard cost
        // of 2.5, because its type uses method 2; the lost item 99 counts as 0.
        const std::map<qint64, qint64> unitCost = { { 10, 12345 }, { 11, 25000 }, { 12, 3333 },
            { 13, 10050 }, { 14, 50000 }, { 99, 0 } };
        // Quantity times ten-thousandths, divided by 100, gives cents: 10 x 12345 / 100 = 1234.5,
        // which std::round takes away from zero to 1235, that is 12.35.
        const long double cents = std::round(quantity * unitCost.at(item) / 100.0L);
        return Money::fromRaw(static_cast<qint64>(cents) * 100);
    }

    // Builds a report and opens its query. The selection is set first, since it supplies the WHERE
    // line and the parameters the query runs with; left out, it means all stock.
    std::unique_ptr<inventory::ValueReport> opened(
        ValueReportKind kind, const inventory::ValueSelection &selection = {})
    {
        auto rpt = inventory::makeValueReport(db(), kind);
        // A fixed time, because the pages print it and would otherwise differ between runs.
        rpt->setPrintTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        rpt->select(selection);
        rpt->open();
        return rpt;
    }
};

TEST_F(StockValueReports, RowsAreValuedAsAnIndependentComputationSays)
{
    // Summed per item.
    std::map<qint64, double> perItem;
    // A100 comes to 10 - 3 = 7 over its two warehouses; the other items have one row each.
    for (const Stock &s : kStock)
        perItem[s.item] += s.quantity;
    auto byItem = opened(ValueReportKind::ByItem);
    store::Query &q = *byItem->qryIBalance;
    int rows = 0;
    for (q.first(); !q.eof(); q.next(), ++rows) {
        const qint64 item = q.fieldByName(QStringLiteral("ItemID"))->asLargeInt();
        // The per-item report values the summed quantity once: 7 x 1.2345 = 8.6415, so 8.64.
        // Adding the two values already rounded, 12.35 and -3.70, would give 8.65.
        EXPECT_EQ(q.fieldByName(QStringLiteral("ItemValue"))->asMoney(),
            expectedValue(item, perItem.at(item)))
            << item;
    }
    // Six items: the one with a stock of 0 and the one gone from Item are listed too.
    EXPECT_EQ(rows, 6);

    // Per stock row, with the costing method and unit cost each row carries.
    const std::map<qint64, std::pair<int, const char *>> basis = { { 10, { 1, "1.2345" } },
        { 11, { 2, "2.5" } }, { 12, { 0, "0.3333" } }, { 13, { 0, "1.005" } }, { 14, { 1, "5" } },
        { 99, { 0, "0" } } }; // method 0: none found
    auto byRow = opened(ValueReportKind::ByItemWhse);
    store::Query &w = *byRow->qryIBalance;
    rows = 0;
    for (w.first(); !w.eof(); w.next(), ++rows) {
        const qint64 item = w.fieldByName(QStringLiteral("ItemID"))->asLargeInt();
        const double quantity = w.fieldByName(QStringLiteral("QtyOnHand"))->asFloat();
        const store::Field *method = w.fieldByName(QStringLiteral("CostingMethod"));
        // The method is null for an item without a type, with a lost type or lost itself (12, 13
        // and 99); these are matched with the 0 in the table above.
        EXPECT_EQ(method->isNull() ? 0 : method->asInteger(), basis.at(item).first) << item;
        EXPECT_EQ(
            w.fieldByName(QStringLiteral("UnitCost"))->asMoney(), money(basis.at(item).second))
            << item;
        // Here each stock row is valued by itself, so the -3 of A100 in the second warehouse gives
        // -3.70.
        EXPECT_EQ(w.fieldByName(QStringLiteral("ItemWhseValue"))->asMoney(),
            expectedValue(item, quantity))
            << item;
    }
    // As many as there are stock rows: joining items, types and warehouses neither drops nor
    // doubles one.
    EXPECT_EQ(rows, 7);
}

TEST_F(StockValueReports, ValueByItemPrintsOneLinePerItemAndTheSum)
{
    auto rpt = opened(ValueReportKind::ByItem);
    const report::PreparedReport &pages = rpt->prepare();
    // The checks below read page 0 alone, so the small stock has to fit on one page.
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("存货价值依据商品"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblSelection"))->text, QString());
    // The lost item sorts first (no number), valued at nothing.
    EXPECT_EQ(textsNamed(pages, QStringLiteral("ItemNo")),
        (QStringList { "", "A100", "A200", "B300", "C400", "D500" }));
    // A100 shows the net 7 of its two warehouses.
    EXPECT_EQ(textsNamed(pages, QStringLiteral("ItemQtyOnHand")),
        (QStringList { "4", "7", "2.5", "7", "1", "0" }));
    // The amount format shows up to three decimals.
    EXPECT_EQ(textsNamed(pages, QStringLiteral("UnitCost")),
        (QStringList { "0.00", "1.235", "2.50", "0.333", "1.005", "5.00" }));
    // The printed values are in cents, and the sum below adds these rounded figures: 8.64 + 6.25 +
    // 2.33 + 1.01 = 18.23.
    EXPECT_EQ(textsNamed(pages, QStringLiteral("ItemValue")),
        (QStringList { "0.00", "8.64", "6.25", "2.33", "1.01", "0.00" }));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblSummary"))->text, QStringLiteral("合计报告:"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("sumSummary"))->text, QStringLiteral("18.23"));
    EXPECT_TRUE(page.hasText(QStringLiteral("打印日期 2024-05-06 07:08:09")));
    EXPECT_TRUE(page.hasText(QStringLiteral("页 1")));

    // Bound choices: warehouse 2 and type 0 (a real type).
    auto chosen = opened(ValueReportKind::ByItem,
        inventory::valueSelection(
            ValueReportKind::ByItem, { 2, QStringLiteral("南店") }, { 0, QStringLiteral("配件") }));
    const report::PreparedReport &some = chosen->prepare();
    EXPECT_EQ(some.page(0).itemNamed(QStringLiteral("lblSelection"))->text,
        QStringLiteral("仓库门市: 南店     类别: 配件"));
    // The two conditions apply together. Warehouse 2 holds three items, but A100 is the only one
    // of type 0.
    EXPECT_EQ(textsNamed(some, QStringLiteral("ItemNo")), QStringList { "A100" });
    // Negative amounts are printed in parentheses: the -3 in this warehouse are worth -3.70.
    EXPECT_EQ(textsNamed(some, QStringLiteral("ItemValue")), QStringList { "(3.70)" });
}

TEST_F(StockValueReports, PerWarehouseReportsSubtotalOnlyItemsInTwoWarehouses)
{
    // The two reports differ in their grouping by type, but at item level they must print the same
    // lines and sums.
    for (ValueReportKind kind : { ValueReportKind::ByItemWhse, ValueReportKind::ByTypeItemWhse }) {
        SCOPED_TRACE(inventory::valueReportTitle(kind).toStdString());
        auto rpt = opened(kind);
        const report::PreparedReport &pages = rpt->prepare();
        ASSERT_EQ(pages.pageCount(), 1);
        // A100 has two rows: its number and name on the first only, then its subtotal.
        EXPECT_EQ(textsNamed(pages, QStringLiteral("ItemNo")).count(QStringLiteral("A100")), 1);
        EXPECT_EQ(
            textsNamed(pages, QStringLiteral("ItemDescription")).count(QStringLiteral("螺丝")), 1);
        // The warehouse name is printed on every stock row, unlike the item's number and
        // description.
        EXPECT_EQ(textsNamed(pages, QStringLiteral("WarehouseName")).size(), 7);
        EXPECT_EQ(textsNamed(pages, QStringLiteral("lblItemTotal")), QStringList { "商品合计:" });
        EXPECT_EQ(textsNamed(pages, QStringLiteral("sumItemQty")), QStringList { "7" });
        // Adds the two rounded row values, 12.35 - 3.70 = 8.65, one cent more than the same item
        // in the report by item.
        EXPECT_EQ(textsNamed(pages, QStringLiteral("sumItemValue")), QStringList { "8.65" });
        EXPECT_EQ(
            textsNamed(pages, QStringLiteral("ItemWhseValue")).count(QStringLiteral("(3.70)")), 1);
        // The grand total carries that cent as well: 8.65 + 6.25 + 2.33 + 1.01 = 18.24, against
        // 18.23 when items are valued as a whole.
        EXPECT_EQ(textsNamed(pages, QStringLiteral("sumSummary")), QStringList { "18.24" });

        // The footer takes 30 units after an item with a subtotal and 5 after one without.
        if (kind == ValueReportKind::ByItemWhse) {
            const report::TextItem *a100 = firstText(pages, QStringLiteral("A100"));
            const report::TextItem *a200 = firstText(pages, QStringLiteral("A200"));
            const report::TextItem *b300 = firstText(pages, QStringLiteral("B300"));
            ASSERT_TRUE(a100 && a200 && b300);
            // Two stock lines of 18 units and the tall footer lie between the two numbers, 66
            // units in all.
            EXPECT_DOUBLE_EQ(a200->rect.top() - a100->rect.top(), 2 * 18 + 30);
            // One line of 18 and the short footer, 23 units.
            EXPECT_DOUBLE_EQ(b300->rect.top() - a200->rect.top(), 18 + 5);
        }
    }
}

TEST_F(StockValueReports, TypeReportsSumEachTypeAndEverything)
{
    // By type: first the rows without a type (the lost item and B300 share the empty key),
    // then the lost type 99, then 其它, 标准, 配件 by name.
    auto byType = opened(ValueReportKind::ByType);
    const report::PreparedReport &types = byType->prepare();
    // Five groups though only three types exist: the lost type keeps a group of its own, apart
    // from the rows without a type, and neither has a name to print.
    EXPECT_EQ(textsNamed(types, QStringLiteral("TypeName")),
        (QStringList { "", "", "其它", "标准", "配件" }));
    EXPECT_EQ(textsNamed(types, QStringLiteral("sumTypeValue")),
        (QStringList { "2.33", "1.01", "0.00", "6.25", "8.64" }));
    // This report adds values per item, as the report by item does, so it ends on the same 18.23
    // and not on 18.24.
    EXPECT_EQ(textsNamed(types, QStringLiteral("sumSummary")), QStringList { "18.23" });
    // The report by type prints its sums alone, without a line per item.
    EXPECT_TRUE(textsNamed(types, QStringLiteral("ItemValue")).isEmpty());

    auto byTypeItem = opened(ValueReportKind::ByTypeItem,
        inventory::valueSelection(ValueReportKind::ByTypeItem, { 1, QStringLiteral("北仓") }, {}));
    const report::PreparedReport &items = byTypeItem->prepare();
    EXPECT_EQ(items.page(0).itemNamed(QStringLiteral("lblSelection"))->text,
        QStringLiteral("仓库门市: 北仓"));
    // The items held in warehouse 1, in the order of their types. B300 and D500 are only in the
    // other warehouse, so they are missing, and with D500 its whole type.
    EXPECT_EQ(
        textsNamed(items, QStringLiteral("ItemNo")), (QStringList { "", "C400", "A200", "A100" }));
    EXPECT_EQ(textsNamed(items, QStringLiteral("lblTypeTotal")).size(), 4);
    EXPECT_EQ(
        textsNamed(items, QStringLiteral("lblTypeTotal")).first(), QStringLiteral("类别合计:"));
    // With one warehouse chosen, A100 is valued on its 10 there: 12.35, where all stock gives
    // 8.64. The sum is 1.01 + 6.25 + 12.35 = 19.61.
    EXPECT_EQ(textsNamed(items, QStringLiteral("sumTypeTotal")),
        (QStringList { "0.00", "1.01", "6.25", "12.35" }));
    EXPECT_EQ(textsNamed(items, QStringLiteral("sumSummary")), QStringList { "19.61" });

    auto whse = opened(ValueReportKind::ByTypeItemWhse);
    const report::PreparedReport &rows = whse->prepare();
    // This report offers no choices, so it has no selection label at all; in the others the label
    // exists and may be empty.
    EXPECT_EQ(rows.page(0).itemNamed(QStringLiteral("lblSelection")), nullptr);
    EXPECT_EQ(
        textsNamed(rows, QStringLiteral("lblTypeTotal")).first(), QStringLiteral("类别总计:"));
    // The last type contains A100 valued row by row, hence 8.65 where the report by type prints
    // 8.64.
    EXPECT_EQ(textsNamed(rows, QStringLiteral("sumTypeTotal")),
        (QStringList { "2.33", "1.01", "0.00", "6.25", "8.65" }));
}

// Stock long enough that every report but the one by type reads past its first block of rows:
// 300 more items of the three types (and some of none), numbered against their keys, each in
// 北仓 and in a second warehouse also named 北仓 (written in either order, so the two rows of
// one item tie on the report's order), every third in 南店 too; every quantity its own.
class LongStockValueReports : public StockValueReports
{
protected:
    void SetUp() override
    {
        StockValueReports::SetUp();
        addRow(QStringLiteral("Warehse"), { { "WarehouseID", 3 }, { "WarehouseName", "北仓" } });
        QStringList items, stock;
        // Written into the SQL as they stand, so NULL is the keyword and not a text. Every fourth
        // item has no type.
        const char *const types[] = { "0", "5", "6", "NULL" };
        // Counted up before each use, so the added quantities run from 101 to 800. They are all
        // different, lie above those of the small stock and stay below a thousand.
        int quantity = 100;
        for (int i = 0; i < 300; ++i) {
            const int id = 1000 + i;
            // The number takes (i * 37) % 300. As 37 and 300 have no common factor, this gives
            // each number from 000 to 299 once, but out of step with the keys: item 1001 is N037
            // and item 1009 is N033. The three-digit padding makes text order the same as number
            // order.
            items << QStringLiteral("(%1, 'N%2', '商品%1', %3, 1, %4, %5)")
                         .arg(id)
                         .arg((i * 37) % 300, 3, 10, QLatin1Char('0'))
                         .arg(QLatin1String(types[i % 4]))
                         .arg(10000 + i)
                         .arg(20000 + 3 * i);
            // Odd items get their row in warehouse 3 first, even ones in warehouse 1. The two
            // names are equal, so a report that broke the tie by warehouse key and not by stock
            // row would put the odd items the other way round.
            const QList<int> warehouses = i % 2 ? QList<int> { 3, 1 } : QList<int> { 1, 3 };
            for (int w : warehouses)
                stock << QStringLiteral("(%1, %2, %3)").arg(id).arg(w).arg(++quantity);
            // 100 of the 300 items get a third row, which makes 700 added stock rows.
            if (i % 3 == 0)
                stock << QStringLiteral("(%1, 2, %2)").arg(id).arg(++quantity);
        }
        // The column list must match the order of the values put together in the loop.
        db()->exec(QStringLiteral("INSERT INTO Item (ItemID, ItemNo, ItemDescription, ItemTypeID,"
                                  " SalesGLAccountID, WgtAvgCost, StandardCost) VALUES ")
            + items.join(QStringLiteral(", ")));
        db()->exec(QStringLiteral("INSERT INTO IBalance (ItemID, WarehouseID, QtyOnHand) VALUES ")
            + stock.join(QStringLiteral(", ")));
    }

    // A column of the rows in the report's order, the stock row breaking ties.
    QStringList expectedColumn(const QString &column, const QString &order, bool perItem)
    {
        // Asks the database directly, without the report's own query. The outer joins keep rows
        // whose item or type is gone. With `perItem` the stock rows are merged into one per item,
        // and column and order are pasted in as SQL text.
        store::Statement st = db()->prepare(
            QStringLiteral("SELECT %1 FROM IBalance B LEFT OUTER JOIN Item I ON B.ItemID = I.ItemID"
                           " LEFT OUTER JOIN Warehse W ON B.WarehouseID = W.WarehouseID LEFT OUTER"
                           " JOIN ItemType T ON I.ItemTypeID = T.ItemTypeID %2 ORDER BY %3")
                .arg(column,
                    perItem ? QStringLiteral("GROUP BY B.ItemID, I.ItemNo, T.TypeName") : QString(),
                    order));
        QStringList out;
        while (st.step())
            out << st.column(0).toString();
        return out;
    }

    // Turns a page into a list of strings with the name, place, text and flags of each text and
    // the place of each line. Two pages are equal when the lists are, and on a failure the
    // differing entry can be read in the output.
    static QStringList contents(const report::Page &page)
    {
        QStringList out;
        const auto rect = [](const QRectF &r) {
            return QStringLiteral("%1,%2,%3,%4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height());
        };
        for (const report::TextItem &t : page.texts)
            out << QStringLiteral("text %1 %2 [%3] %4")
                       .arg(t.name, rect(t.rect), t.text)
                       .arg(t.flags);
        for (const report::LineItem &l : page.lines)
            out << QStringLiteral("line %1").arg(rect(QRectF(l.line.p1(), l.line.p2())));
        return out;
    }

    // Extracts the text of a PDF with the external tool, which the last argument tells to write to
    // standard output. The result is empty if the tool does not start or does not end within a
    // minute.
    static QString pdfText(const QString &fileName)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName,
                QStringLiteral("-") });
        if (!p.waitForFinished(60000))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(LongStockValueReports, LazilyPreparedReportGivesThePagesOfOnePreparedWhole)
{
    // The tool is optional. Without it the PDF files are still written, but their texts are not
    // compared.
    const bool pdftotext = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    const struct
    {
        ValueReportKind kind;
        const char *column; // a column that tells the rows apart, as the detail prints it
        // The name under which the report prints that column.
        const char *field;
        // Ends in a key that decides ties, so the expected order is complete. It is left empty for
        // the report by type, whose rows are not compared with a query.
        const char *order;
    } cases[] = {
        { ValueReportKind::ByItem, "I.ItemNo", "ItemNo", "I.ItemNo, B.ItemID" },
        { ValueReportKind::ByTypeItem, "I.ItemNo", "ItemNo",
            "T.TypeName, I.ItemTypeID, I.ItemNo, B.ItemID" },
        { ValueReportKind::ByItemWhse, "B.QtyOnHand", "QtyOnHand",
            "I.ItemNo, B.ItemID, W.WarehouseName, B.rowid" },
        { ValueReportKind::ByTypeItemWhse, "B.QtyOnHand", "QtyOnHand",
            "T.TypeName, I.ItemTypeID, I.ItemNo, B.ItemID, W.WarehouseName, B.rowid" },
        { ValueReportKind::ByType, "T.TypeName", "TypeName", "" },
    };
    testsupport::TempDir dir;
    for (const auto &c : cases) {
        const QString title = inventory::valueReportTitle(c.kind);
        SCOPED_TRACE(title.toStdString());
        auto whole = opened(c.kind);
        const report::PreparedReport &all = whole->prepare();
        // Several pages are needed, or the lazy preparation below would finish in its first step
        // and prove nothing. The report by type has a line per type and may fit on one page.
        ASSERT_GE(all.pageCount(), c.kind == ValueReportKind::ByType ? 1 : 5);
        if (c.kind != ValueReportKind::ByType) {
            // These two print one line per item and are compared by item number; the per-warehouse
            // reports print a line per stock row, which only the quantity identifies.
            const bool perItem
                = c.kind == ValueReportKind::ByItem || c.kind == ValueReportKind::ByTypeItem;
            // The quantities of the rows added here (each above 100) tell those rows apart.
            const auto added = [&](QStringList list) {
                // Drops the rows of the small stock on both sides of the comparison. Text that is
                // not a whole number, such as 2.5, reads as 0 and so goes too.
                if (qstrcmp(c.field, "QtyOnHand") == 0)
                    list.removeIf([](const QString &q) { return q.toInt() <= 100; });
                return list;
            };
            EXPECT_EQ(added(textsNamed(all, QString::fromLatin1(c.field))),
                added(expectedColumn(
                    QString::fromLatin1(c.column), QString::fromLatin1(c.order), perItem)));
        }

        // Starts with one page or with three, so the steps that follow break the report at
        // different places.
        for (const int firstStep : { 1, 3 }) {
            SCOPED_TRACE(firstStep);
            // The lazy report takes over ownership of a freshly opened one; `whole` keeps its own
            // query, so the two do not disturb each other's position.
            const auto lazy = report::Report::prepareLazily(opened(c.kind), firstStep);
            // Goes two pages further each time: from 1 to 2, 4, 6 and so on, until nothing is left
            // to prepare. The number of pages is known only then.
            for (int upTo = firstStep + 1; !lazy->complete(); upTo += 2)
                lazy->prepareUpTo(upTo);
            // Has to hold before the loop asks for pages by the other report's count.
            ASSERT_EQ(lazy->pageCount(), all.pageCount());
            // Includes the positions, so a group or footer that moved where one step ended and the
            // next began would be noticed, even if the texts were the same.
            for (int i = 0; i < all.pageCount(); ++i)
                EXPECT_EQ(contents(lazy->page(i)), contents(all.page(i))) << "page " << i + 1;
        }

        const QString wholeFile = dir.file(QStringLiteral("whole%1.pdf").arg(int(c.kind)));
        const QString lazyFile = dir.file(QStringLiteral("lazy%1.pdf").arg(int(c.kind)));
        ASSERT_TRUE(report::savePdf(all, wholeFile));
        // Saved without preparing further pages first: savePdf has to bring in the remaining ones
        // itself, or the file would end early.
        ASSERT_TRUE(report::savePdf(*report::Report::prepareLazily(opened(c.kind)), lazyFile));
        if (pdftotext) {
            const QString text = pdfText(lazyFile);
            // Two failed extractions would both be empty and compare as equal.
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(text, pdfText(wholeFile));
        }
    }
}

class InvReportsWizard : public StockValueReports
{
protected:
    void SetUp() override
    {
        StockValueReports::SetUp();
        // Takes the place of the preview window, so that a click on the preview button records the
        // report instead of showing it. The function holds `this`, and TearDown must remove it
        // before the fixture goes away.
        inventory::TfrmInvReports::setReportShower([this](inventory::ValueReport &r) {
            Shown s;
            s.kind = r.kind();
            // The third line of the query text is the WHERE line, so a change in how the query is
            // laid out reaches this index.
            s.whereLine = r.qryIBalance->sql().value(2);
            s.warehouse = r.qryIBalance->param(QStringLiteral("WarehouseID"));
            s.type = r.qryIBalance->param(QStringLiteral("ItemTypeID"));
            // A dash stands for a report without a label, to tell it from a label with no text.
            s.label = r.lblSelection ? r.lblSelection->text : QStringLiteral("-");
            // Runs through the whole query, so the count shows that the bound parameters really
            // limit the rows and not just that they were set.
            for (r.qryIBalance->first(); !r.qryIBalance->eof(); r.qryIBalance->next())
                ++s.rows;
            shown.push_back(s);
        });
        wizard = new inventory::TfrmInvReports(db());
        wizard->show();
    }
    void TearDown() override
    {
        // The wizard works on the fixture's database, so it goes before the base class tears that
        // down. The QPointer is null if the window has already been deleted, and deleting null
        // does nothing.
        delete wizard.data();
        inventory::TfrmInvReports::setReportShower({});
        // One test changes the scale, which is shared by the program and would affect the tests
        // after it.
        ui::setScreenScale(1.0);
        StockValueReports::TearDown();
    }

    // A name that is not in the box gives index -1, which clears the choice; a misspelt name in a
    // test therefore acts like no choice.
    void choose(QComboBox *box, const QString &name) { box->setCurrentIndex(box->findText(name)); }

    // What the wizard handed over for one preview. The values are copied, since the report is lent
    // to the function only for the call.
    struct Shown
    {
        ValueReportKind kind;
        QString whereLine;
        QVariant warehouse, type;
        QString label;
        int rows = 0;
    };
    QPointer<inventory::TfrmInvReports> wizard;
    std::vector<Shown> shown;
};

TEST_F(InvReportsWizard, PagesCaptionsBoxesAndFocus)
{
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("库存报表"));
    EXPECT_EQ(wizard->objectName(), QStringLiteral("frmInvReports"));
    ASSERT_EQ(wizard->lboReports->count(), 5);
    EXPECT_EQ(
        wizard->lboReports->item(4)->text(), QStringLiteral("存货价值依据类别/商品/仓库门市"));
    EXPECT_EQ(wizard->lboReports->currentRow(), 0);
    EXPECT_EQ(wizard->focusWidget(), wizard->lboReports);
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("下一步(&N) >"));
    EXPECT_EQ(wizard->btnBack->text(), QStringLiteral("< 上一步(&B)"));
    EXPECT_EQ(wizard->btnCancel->text(), QStringLiteral("取消(&C)"));
    // The two warehouses and three types of the stock set up above. There is no entry for "all":
    // an empty box means that.
    EXPECT_EQ(wizard->cboWarehouse->count(), 2);
    EXPECT_EQ(wizard->cboItemType->count(), 3);
    EXPECT_FALSE(wizard->SelectedWarehouseID());

    // What the options page offers for each report. The positions are at scale 1 and stand at 0
    // where the box is hidden and not checked. A box that is alone moves to 78, while two share
    // the page at 70 and 98.
    const struct
    {
        int row;
        bool warehouse, type;
        int warehouseTop, typeTop;
        // The first box offered takes the focus; a report without choices puts it on the button
        // that starts the preview.
        const char *focus;
    } pages[] = { { 0, true, true, 70, 98, "cboWarehouse" },
        { 1, false, true, 0, 78, "cboItemType" }, { 2, true, false, 78, 0, "cboWarehouse" },
        { 3, true, false, 78, 0, "cboWarehouse" }, { 4, false, false, 0, 0, "btnNext" } };
    // The second round repeats the walk at 1.5 with the same window, so positions have to follow a
    // scale that changes while the wizard is open.
    for (double scale : { 1.0, 1.5 }) {
        ui::setScreenScale(scale);
        for (const auto &p : pages) {
            SCOPED_TRACE(p.row);
            wizard->lboReports->setCurrentRow(p.row);
            wizard->btnNext->click();
            EXPECT_FALSE(wizard->PanelReports->isVisible());
            EXPECT_TRUE(wizard->PanelOptions->isVisible());
            EXPECT_TRUE(wizard->btnBack->isEnabled());
            EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("预览(&P)"));
            EXPECT_EQ(wizard->lblReportTitle->text(), wizard->lboReports->item(p.row)->text());
            EXPECT_EQ(wizard->cboWarehouse->isVisible(), p.warehouse);
            EXPECT_EQ(wizard->lblWarehouse->isVisible(), p.warehouse);
            // A box that is not offered is disabled as well as hidden, so it cannot be reached by
            // the keyboard.
            EXPECT_EQ(wizard->cboWarehouse->isEnabled(), p.warehouse);
            EXPECT_EQ(wizard->cboItemType->isVisible(), p.type);
            EXPECT_EQ(wizard->lblItemType->isEnabled(), p.type);
            if (p.warehouse) {
                EXPECT_EQ(wizard->cboWarehouse->y(), ui::scaled(p.warehouseTop));
                // The label stands 4 units lower than its box, before scaling.
                EXPECT_EQ(wizard->lblWarehouse->y(), ui::scaled(p.warehouseTop + 4));
            }
            if (p.type) {
                EXPECT_EQ(wizard->cboItemType->y(), ui::scaled(p.typeTop));
                EXPECT_EQ(wizard->lblItemType->y(), ui::scaled(p.typeTop + 4));
            }
            // A missing focus widget would be null in the next line.
            ASSERT_TRUE(wizard->focusWidget());
            EXPECT_EQ(wizard->focusWidget()->objectName(), QLatin1String(p.focus));

            // Going back must restore the first page completely, because the next turn of the loop
            // begins there.
            wizard->btnBack->click();
            EXPECT_TRUE(wizard->PanelReports->isVisible());
            EXPECT_FALSE(wizard->PanelOptions->isVisible());
            EXPECT_EQ(wizard->focusWidget(), wizard->lboReports);
            EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("下一步(&N) >"));
            EXPECT_FALSE(wizard->btnBack->isEnabled());
        }
    }
    // Ten visits to the options page and back: moving between pages alone must not start a report.
    EXPECT_TRUE(shown.empty());

    // Delete clears a box.
    wizard->btnNext->click();
    choose(wizard->cboItemType, QStringLiteral("配件"));
    EXPECT_EQ(wizard->SelectedItemTypeID(), 0) << "type 0 is a choice";
    QTest::keyClick(wizard->cboItemType, Qt::Key_Delete);
    EXPECT_EQ(wizard->cboItemType->currentIndex(), -1);
    EXPECT_FALSE(wizard->SelectedItemTypeID());

    // Cancel hides; showing again starts over with empty boxes.
    choose(wizard->cboWarehouse, QStringLiteral("北仓"));
    // Cancel hides the window and does not delete it, so the same object can be shown again.
    wizard->btnCancel->click();
    EXPECT_FALSE(wizard->isVisible());
    // Set while the window is hidden, so the row of 0 found afterwards can only come from showing
    // it.
    wizard->lboReports->setCurrentRow(3);
    wizard->show();
    EXPECT_TRUE(wizard->PanelReports->isVisible());
    EXPECT_EQ(wizard->lboReports->currentRow(), 0);
    EXPECT_EQ(wizard->cboWarehouse->currentIndex(), -1);
    EXPECT_FALSE(wizard->btnBack->isEnabled());
}

TEST_F(InvReportsWizard, PreviewBindsTheOfferedChoicesAndGoesBackToTheList)
{
    const struct
    {
        // Also the number of the report kind, as the check of `kind` below requires: the list must
        // keep the order of the enumeration.
        int row;
        const char *warehouse; // chosen on the options page of report `row` ("" none)
        const char *type;
        const char *label; // "-": the report has no selection label
        const char *where;
        QVariant warehouseParam, typeParam;
        // Rows the query returns on the small stock. In warehouse 2 there are A100, B300 and D500,
        // which makes 3; in warehouse 1 there are four, with the lost item among them.
        int rows;
    } cases[] = {
        { 0, "北仓", "配件", "仓库门市: 北仓     类别: 配件",
            "WHERE (WarehouseID = :WarehouseID) AND (ItemTypeID = :ItemTypeID)", 1, 0, 1 },
        { 0, "", "标准", "类别: 标准", "WHERE (ItemTypeID = :ItemTypeID)", {}, 5, 1 },
        { 0, "", "", "", "", {}, {}, 6 },
        { 2, "南店", "", "仓库门市: 南店", "WHERE (WarehouseID = :WarehouseID)", 2, {}, 3 },
        { 3, "北仓", "", "仓库门市: 北仓", "WHERE (WarehouseID = :WarehouseID)", 1, {}, 4 },
        { 4, "", "", "-", "", {}, {}, 7 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        // Empties the record, so that each case can expect exactly one preview.
        shown.clear();
        wizard->lboReports->setCurrentRow(c.row);
        // The first click opens the options page; the second, after the choices are made, starts
        // the preview.
        wizard->btnNext->click();
        if (*c.warehouse)
            choose(wizard->cboWarehouse, QString::fromUtf8(c.warehouse));
        if (*c.type)
            choose(wizard->cboItemType, QString::fromUtf8(c.type));
        wizard->btnNext->click();
        // Exactly one report per click, and the lines below need it to be there.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(int(shown[0].kind), c.row);
        EXPECT_EQ(shown[0].label, QString::fromUtf8(c.label));
        EXPECT_EQ(shown[0].whereLine, QString::fromUtf8(c.where));
        // With no choice the parameter is expected as an empty QVariant, which is not the same as
        // the 0 of the first case's type.
        EXPECT_EQ(shown[0].warehouse, c.warehouseParam);
        EXPECT_EQ(shown[0].type, c.typeParam);
        EXPECT_EQ(shown[0].rows, c.rows);
        EXPECT_TRUE(wizard->PanelReports->isVisible()) << "back on the list after the preview";
        EXPECT_FALSE(wizard->btnBack->isEnabled());
        EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("下一步(&N) >"));
        // Choices stay in the boxes when the wizard returns to the list, so they are cleared here
        // to keep them out of the next case.
        wizard->cboWarehouse->setCurrentIndex(-1);
        wizard->cboItemType->setCurrentIndex(-1);
    }

    // A warehouse chosen for one report, then a report without the warehouse box: ignored.
    shown.clear();
    wizard->lboReports->setCurrentRow(0);
    wizard->btnNext->click();
    choose(wizard->cboWarehouse, QStringLiteral("北仓"));
    // Goes back without clearing, which leaves the warehouse chosen in a box that the next report
    // hides.
    wizard->btnBack->click();
    wizard->lboReports->setCurrentRow(1);
    wizard->btnNext->click();
    wizard->btnNext->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].whereLine, QString());
    EXPECT_EQ(shown[0].label, QString());
    // All seven stock rows. If the hidden choice were still applied, only the four in that
    // warehouse would be left.
    EXPECT_EQ(shown[0].rows, 7);
}

TEST_F(InvReportsWizard, TheInventoryModuleOffersTheWizardByItsFormName)
{
    // The module gets the database through a function, so it asks for it when needed instead of
    // holding it from the start.
    core::ModuleContext context([this] { return db(); });
    inventory::registerModule(context);
    // Windows are made by name, so the caller need not know the class; the cast below checks that
    // the name leads to this wizard.
    QPointer<QWidget> window = core::registry().createWindow(u"frmInvReports");
    EXPECT_NE(qobject_cast<inventory::TfrmInvReports *>(window.data()), nullptr);
    // The window is deleted by the test, and before the registration that made it is withdrawn.
    delete window.data();
    // The registry is shared by the program. The entry has to go with the context, or later tests
    // would find a window whose database function leads to a fixture that no longer exists.
    context.withdrawRegistrations();
    EXPECT_FALSE(core::registry().hasWindow(u"frmInvReports"));
}

} // namespace
