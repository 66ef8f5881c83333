/*
 * Builds the printed item list in two steps. itemReportSql turns the criteria into one SELECT on
 * Item, and prepareItemList runs that query, feeds its rows to a report with eight columns and
 * returns the finished pages.
 */
#include "inventory/ItemsReport.h"

#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "store/Query.h"

namespace inventory {

QString itemReportSql(const ItemReportCriteria &c)
{
    // Criteria count only while filtered is true; otherwise typeId and suspended are ignored. With
    // filtered, suspended = false and typeId = 3 the text ends in WHERE (1 = 1) AND ((Suspended =
    // 0) OR (Suspended IS NULL)) AND (ItemTypeID = 3), then ORDER BY ItemNo.
    QString select = QStringLiteral("SELECT Item.* FROM Item");
    if (c.filtered) {
        // The constant condition lets each later criterion start with AND, whichever of them are
        // set.
        select += QStringLiteral(" WHERE (1 = 1)");
        if (c.suspended)
            select += *c.suspended
                ? QStringLiteral(" AND (Suspended = 1)")
                : QStringLiteral(" AND ((Suspended = 0) OR (Suspended IS NULL))");
        if (c.typeId)
            select += QStringLiteral(" AND (ItemTypeID = %1)").arg(*c.typeId);
    }
    return select
        + (c.byName ? QStringLiteral("\nORDER BY ItemDescription")
                    : QStringLiteral("\nORDER BY ItemNo"));
}

std::shared_ptr<report::PreparedReport> prepareItemList(
    const store::DatabasePtr &db, const ItemReportCriteria &criteria, const QDateTime &printTime)
{
    constexpr int money = Qt::AlignRight | Qt::AlignVCenter;
    constexpr const char *amount = "#,###,##0.00#;(#,###,##0.00#)";
    // Each column starts 4 after the previous one ends: 0 + 70 + 4 = 74, 74 + 150 + 4 = 228, up to
    // a right edge of 624 + 94 = 718. Widening one means shifting all those after it.
    const report::ListColumn columns[] = {
        { "商品编号", "ItemNo", 0, 70 },
        { "商品名称", "ItemDescription", 74, 150 },
        { "型号", "ItemXingHao", 228, 70 },
        { "规格", "ItemGuiGe", 302, 80 },
        { "单位", "ItemDanWei", 386, 36 },
        { "单位售价", "UnitPrice", 426, 94, money, amount },
        { "加权平均成本价", "WgtAvgCost", 524, 96, money, amount },
        { "标准成本价", "StandardCost", 624, 94, money, amount },
    };
    store::Query query(db);
    query.setObjectName(QStringLiteral("qryItem"));
    query.setSql(itemReportSql(criteria));
    query.open();
    report::DatasetSource rows(query);
    report::Report printed;
    if (printTime.isValid())
        printed.setPrintTime(printTime);
    // The report holds a pointer to the local row source, so prepare() has to run before this
    // function returns.
    printed.setSource(&rows);
    report::addStandardListFrame(printed, QStringLiteral("商品"), columns);
    report::addListDetail(printed, columns);
    printed.prepare();
    return printed.pages();
}

} // namespace inventory
