/*
 * Lays out the stock value list with one line per item and warehouse. The stored query reads one
 * row per IBalance record, the ValueReport base adds cost and value to each row, and the
 * constructor puts the item group, detail, item footer and summary on top. The field names in the
 * column table must match the query's columns and the base's calculated UnitCost and
 * ItemWhseValue, because the detail cells are bound by those names.
 */
#include "inventory/ValueByItemWhseReport.h"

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

    // Ordered by the item's key after its number, so an item number held by two items never
    // interleaves their groups.
    QStringList storedSql()
    {
        return { QStringLiteral("SELECT B.ItemID, B.WarehouseID, B.QtyOnHand, I.ItemNo, "
                                "I.ItemDescription, I.ItemTypeID, I.StandardCost, I.WgtAvgCost, "
                                "W.WarehouseName"),
            QStringLiteral("FROM IBalance B LEFT OUTER JOIN Item I ON B.ItemID = I.ItemID LEFT "
                           "OUTER JOIN Warehse W ON B.WarehouseID = W.WarehouseID"),
            QString(), QStringLiteral("ORDER BY I.ItemNo, B.ItemID, W.WarehouseName") };
    }

} // namespace

TrptValueByItemWhse::TrptValueByItemWhse(const store::DatabasePtr &db)
    : ValueReport(db, ValueReportKind::ByItemWhse, storedSql(), true, kColumns, true)
{
    report::Group &item = addItemGroup();
    // The detail comes before the footer and summary: both sum over this band, and the footer also
    // uses its row count per item.
    addDetail(kColumns, &item);
    addItemFooter(item, kColumns[2], kColumns[3], kColumns[5]);
    addSummary(kColumns[1], kColumns[5]);
}

} // namespace inventory
