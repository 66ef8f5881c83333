/*
 * Lays out the stock value list with one line per item under its type. The query sums each item's
 * stock over its warehouses, the ValueReport base works out the value from that sum, and the type
 * group's footer and the summary add up the values. The rows must arrive sorted by type, as the
 * group breaks whenever ItemTypeID changes.
 */
#include "inventory/ValueByTypeItemReport.h"

namespace inventory {

namespace {

    const char *const kAmount = "#,###,##0.00#;(#,###,##0.00#)";
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    const report::ListColumn kColumns[] = {
        { "类别", "TypeName", 0, 110, kLeft },
        { "商品编号", "ItemNo", 112, 100, kLeft },
        { "商品名称", "ItemDescription", 214, 190, kLeft },
        { "现存数量", "ItemQtyOnHand", 406, 90, kRight },
        { "单位进价", "UnitCost", 498, 100, kRight, kAmount },
        { "价值", "ItemValue", 600, 118, kRight, kAmount },
    };

    // Ordered by the type's key after its name, so two types of one name never interleave.
    QStringList storedSql()
    {
        // Grouping by B.ItemID folds an item's warehouses into one row: 3 in one and 5 in another
        // give ItemQtyOnHand 8. The empty third string must stay at index 2, ahead of GROUP BY,
        // because select() writes the WHERE line there.
        return { QStringLiteral("SELECT B.ItemID, Sum(B.QtyOnHand) ItemQtyOnHand, I.ItemNo, "
                                "I.ItemDescription, I.ItemTypeID, I.StandardCost, I.WgtAvgCost, "
                                "T.TypeName"),
            QStringLiteral("FROM IBalance B LEFT OUTER JOIN Item I ON B.ItemID = I.ItemID LEFT "
                           "OUTER JOIN ItemType T ON I.ItemTypeID = T.ItemTypeID"),
            QString(),
            QStringLiteral("GROUP BY B.ItemID, I.ItemNo, I.ItemDescription, I.ItemTypeID, "
                           "I.StandardCost, I.WgtAvgCost, T.TypeName"),
            QStringLiteral("ORDER BY T.TypeName, I.ItemTypeID, I.ItemNo, B.ItemID") };
    }

} // namespace

TrptValueByTypeItem::TrptValueByTypeItem(const store::DatabasePtr &db)
    : ValueReport(db, ValueReportKind::ByTypeItem, storedSql(), false, kColumns, true)
{
    report::Group &type = addTypeGroup(report::listLineHeight, 26);
    type.header.addField(QStringLiteral("TypeName"), report::listCell(kColumns[0]))
        .bold()
        .named(QStringLiteral("TypeName"));
    // Column 0 is left out because the type header prints it once for the group.
    addDetail(std::span(kColumns).subspan(1));
    // The value column starts at 600 and is 118 wide, so this rule runs from 638 to 718, ending at
    // the column's right edge.
    type.footer.addLine(
        QLineF(kColumns[5].x + kColumns[5].width - 80, 2, kColumns[5].x + kColumns[5].width, 2),
        0.5);
    addValueSum(type.footer, QStringLiteral("TypeTotal"), QStringLiteral("类别合计:"), kColumns[2],
        kColumns[5], report::Aggregate::perGroup(type));
    addSummary(kColumns[2], kColumns[5]);
}

} // namespace inventory
