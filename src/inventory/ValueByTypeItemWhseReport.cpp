/*
 * Lays out the stock value list with two nested groups, the type outside and the item inside, over
 * one row per IBalance record. The ValueReport base values each row; the item footer, the type
 * footer and the summary then sum the same calculated ItemWhseValue at three levels. The nesting
 * follows the query's ORDER BY, so a change to one needs the same change to the other. This report
 * has no selection label, so lblSelection stays null.
 */
#include "inventory/ValueByTypeItemWhseReport.h"

namespace inventory {

namespace {

    const char *const kAmount = "#,###,##0.00#;(#,###,##0.00#)";
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    const report::ListColumn kColumns[] = {
        { "商品编号", "ItemNo", 0, 100, kLeft },
        { "商品名称", "ItemDescription", 102, 200, kLeft },
        { "仓库门市", "WarehouseName", 304, 130, kLeft },
        { "现存数量", "QtyOnHand", 436, 90, kRight },
        { "单位进价", "UnitCost", 528, 90, kRight, kAmount },
        { "价值", "ItemWhseValue", 620, 98, kRight, kAmount },
    };

    // Ordered by each group's key after the name it sorts by, so two types of one name or two
    // items of one number never interleave their groups.
    QStringList storedSql()
    {
        // The left joins keep a stock row whose item, warehouse or type record is missing; its
        // joined columns are then null. The empty third string is the line select() fills.
        return { QStringLiteral("SELECT B.ItemID, B.WarehouseID, B.QtyOnHand, I.ItemNo, "
                                "I.ItemDescription, I.ItemTypeID, I.StandardCost, I.WgtAvgCost, "
                                "W.WarehouseName, T.TypeName"),
            QStringLiteral("FROM IBalance B LEFT OUTER JOIN Item I ON B.ItemID = I.ItemID LEFT "
                           "OUTER JOIN Warehse W ON B.WarehouseID = W.WarehouseID LEFT OUTER "
                           "JOIN ItemType T ON I.ItemTypeID = T.ItemTypeID"),
            QString(),
            QStringLiteral("ORDER BY T.TypeName, I.ItemTypeID, I.ItemNo, B.ItemID, "
                           "W.WarehouseName") };
    }

} // namespace

TrptValueByTypeItemWhse::TrptValueByTypeItemWhse(const store::DatabasePtr &db)
    : ValueReport(db, ValueReportKind::ByTypeItemWhse, storedSql(), true, kColumns, false)
{
    // Added before the item group so that it encloses it: a type's total follows the footers of
    // its items.
    report::Group &type = addTypeGroup(report::listLineHeight, 26);
    type.header.addField(QStringLiteral("TypeName"), QRectF(0, 0, 300, report::listLineHeight))
        .bold()
        .named(QStringLiteral("TypeName"));
    report::Group &item = addItemGroup();
    addDetail(kColumns, &item);
    // Needs the addDetail() call above, which sets the band to sum over and the row count per
    // item.
    addItemFooter(item, kColumns[2], kColumns[3], kColumns[5]);
    type.footer.addLine(
        QLineF(kColumns[5].x + kColumns[5].width - 80, 2, kColumns[5].x + kColumns[5].width, 2),
        0.5);
    addValueSum(type.footer, QStringLiteral("TypeTotal"), QStringLiteral("类别总计:"), kColumns[2],
        kColumns[5], report::Aggregate::perGroup(type));
    addSummary(kColumns[1], kColumns[5]);
}

} // namespace inventory
