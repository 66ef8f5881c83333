/*
 * Sets up the by-item report by handing its query and column layout to ValueReport, then adding
 * the detail and summary from the same columns.
 */
#include "inventory/ValueByItemReport.h"

namespace inventory {

namespace {

    const char *const kAmount = "#,###,##0.00#;(#,###,##0.00#)";
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    // Each column starts 2 after the previous one ends: 112 + 260 = 372, so the next begins at
    // 374.
    const report::ListColumn kColumns[] = {
        { "商品编号", "ItemNo", 0, 110, kLeft },
        { "商品名称", "ItemDescription", 112, 260, kLeft },
        { "现存数量", "ItemQtyOnHand", 374, 100, kRight },
        { "单位进价", "UnitCost", 476, 110, kRight, kAmount },
        { "价值", "ItemValue", 588, 130, kRight, kAmount },
    };

    // The empty third line leaves room for a WHERE between FROM and GROUP BY. Grouping by ItemID
    // keeps items sharing a number apart.
    QStringList storedSql()
    {
        return { QStringLiteral("SELECT B.ItemID, Sum(B.QtyOnHand) ItemQtyOnHand, I.ItemNo, "
                                "I.ItemDescription, I.ItemTypeID, I.StandardCost, I.WgtAvgCost"),
            QStringLiteral("FROM IBalance B LEFT OUTER JOIN Item I ON B.ItemID = I.ItemID "),
            QString(),
            QStringLiteral("GROUP BY B.ItemID, I.ItemNo, I.ItemDescription, I.ItemTypeID, "
                           "I.StandardCost, I.WgtAvgCost"),
            QStringLiteral("ORDER BY I.ItemNo, B.ItemID") };
    }

} // namespace

TrptValueByItem::TrptValueByItem(const store::DatabasePtr &db)
    : ValueReport(db, ValueReportKind::ByItem, storedSql(), false, kColumns, true)
{
    addDetail(kColumns);
    // Picked by position, name and value, so reordering kColumns changes the summary.
    addSummary(kColumns[1], kColumns[4]);
}

} // namespace inventory
