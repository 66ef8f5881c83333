/*
 * Turns the raw movement table into the stock history as people read it, and prints it. The set-up
 * function adds looked-up and calculated fields to a table it is handed. The report makes its own
 * three tables, runs that set-up on them, opens them with the filter in place and lays the rows
 * out in fixed columns.
 */
#include "inventory/InvHistoryReport.h"

#include "report/Format.h"
#include "report/ListFrame.h"
#include "store/Table.h"

namespace inventory {

namespace {

    const char *const kAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    // Each row gives title, field, left edge and width, with small gaps between: the item number
    // at 140 follows the date, 60 + 76 + 4. ItemNo, ItemDescription, WarehouseName and
    // Periodppyyyy can be used here because setUpStockHistoryTable() adds them.
    const report::ListColumn kColumns[] = {
        { "月份", "Periodppyyyy", 0, 56 },
        { "日期", "TransDate", 60, 76, Qt::AlignLeft | Qt::AlignVCenter, "dd mmm yy" },
        { "商品编号", "ItemNo", 140, 90 },
        { "名称", "ItemDescription", 234, 200 },
        { "类别", "TransType", 438, 64 },
        { "数量", "Quantity", 506, 70, kRight },
        { "单位进价", "UnitCost", 580, 96, kRight, kAmountFormat },
        { "仓库门市", "WarehouseName", 682, 110 },
        { "摘要", "TransDescription", 798, 248 },
    };

} // namespace

void setUpStockHistoryTable(
    store::Table &hist, store::Table &items, store::Table &warehouses, const QString &dateFormat)
{
    hist.setReadOnly(true);
    hist.setIndexName(QStringLiteral("PeriodDateDESC"));
    items.setReadOnly(true);
    warehouses.setReadOnly(true);
    hist.addLookupField(QStringLiteral("ItemNo"), store::FieldType::Text, 20,
        QStringLiteral("ItemID"), &items, QStringLiteral("ItemID"), QStringLiteral("ItemNo"));
    hist.addLookupField(QStringLiteral("ItemDescription"), store::FieldType::Text, 40,
        QStringLiteral("ItemID"), &items, QStringLiteral("ItemID"),
        QStringLiteral("ItemDescription"));
    hist.addLookupField(QStringLiteral("WarehouseName"), store::FieldType::Text, 20,
        QStringLiteral("WarehouseID"), &warehouses, QStringLiteral("WarehouseID"),
        QStringLiteral("WarehouseName"));
    hist.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 8);
    // Joins the row's own period and year without padding: period 3 of 2024 gives 3/2024.
    hist.hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Periodppyyyy"))
            ->setAsString(ds.fieldByName(QStringLiteral("GLPeriod"))->asString() + QLatin1Char('/')
                + ds.fieldByName(QStringLiteral("GLYear"))->asString());
    };
    // The format is captured by value, because the hook runs after this function has returned and
    // the caller's string may be gone.
    hist.fieldByName(QStringLiteral("TransDate"))->hooks.getText
        = [dateFormat](
              const store::Field &f, bool) { return report::displayText(f.value(), dateFormat); };
}

TrptInvHistory::TrptInvHistory(const store::DatabasePtr &db, const QString &filterText)
    : items_(std::make_unique<store::Table>(db, QStringLiteral("Item")))
    , warehouses_(std::make_unique<store::Table>(db, QStringLiteral("Warehse")))
    , hist_(std::make_unique<store::Table>(db, QStringLiteral("IHist")))
{
    tblIHist = hist_.get();
    tblIHist->setObjectName(QStringLiteral("tblIHist"));
    setUpStockHistoryTable(*tblIHist, *items_, *warehouses_, QStringLiteral("dd mmm yy"));
    items_->open();
    warehouses_->open();
    tblIHist->setFilter(filterText);
    // Text of blanks only counts as no filter.
    tblIHist->setFiltered(!filterText.trimmed().isEmpty());
    tblIHist->open();
    rows_ = std::make_unique<report::DatasetSource>(*tblIHist);
    setSource(rows_.get());
    font = report::reportFont(9);
    report::addStandardListFrame(*this, QStringLiteral("历史记录"), kColumns,
        report::PageNumbering::Page, QPageLayout::Landscape);
    report::addListDetail(*this, kColumns);
}

// Defined here, where store::Table is complete, as the unique_ptr members need.
TrptInvHistory::~TrptInvHistory() = default;

} // namespace inventory
