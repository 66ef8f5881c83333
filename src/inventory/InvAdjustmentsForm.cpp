/*
 * Builds the stock count list by filling a DocumentListFamily and handing it to the document list
 * frame. countList names the table, key, index and columns, prepareCounts adds the computed fields
 * the columns show, and the callbacks open the editor, the filter dialog, the report and the
 * posting dialog. The window class adds typed access to what the frame holds.
 */
#include "inventory/InvAdjustmentsForm.h"

#include "inventory/InvAdjustmentForm.h"
#include "inventory/InvAdjustmentsFilterForm.h"
#include "inventory/InvAdjustmentsPostForm.h"
#include "inventory/InvAdjustmentsReport.h"
#include "store/Table.h"

namespace inventory {

namespace {

    // Adds the three grid fields worked out per row: the period text, and the warehouse and type
    // names looked up by the count's keys. Their names must match those in countList's columns.
    void prepareCounts(store::Table &counts, core::DocumentListWindow &list)
    {
        store::Table *warehouses = list.lookupTable(QStringLiteral("Warehse"));
        store::Table *types = list.lookupTable(QStringLiteral("IAdjustType"));
        // Seven characters hold a two-digit period, the slash and a four-digit year, as in
        // 12/2024.
        counts.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
        counts.hooks.calcFields = [](store::Dataset &ds) {
            ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(countPeriodText(ds));
        };
        counts.addLookupField(QStringLiteral("WarehouseName"), store::FieldType::Text, 20,
            QStringLiteral("WarehouseID"), warehouses, QStringLiteral("WarehouseID"),
            QStringLiteral("WarehouseName"));
        counts.addLookupField(QStringLiteral("AdjTypeDescription"), store::FieldType::Text, 50,
            QStringLiteral("AdjustmentTypeID"), types, QStringLiteral("AdjustmentTypeID"),
            QStringLiteral("AdjTypeDescription"));
    }

    QString description(const store::Dataset &count)
    {
        return count.fieldByName(QStringLiteral("AdjDescription"))->asString();
    }

    core::DocumentListFamily countList()
    {
        core::DocumentListFamily f;
        f.formName = QStringLiteral("frmInvAdjustments");
        f.caption = QStringLiteral("库存盘点");
        f.helpContext = 730;
        f.size = { 700, 420 };
        f.table = QStringLiteral("IAdjust");
        f.tableName = QStringLiteral("tblIAdjust");
        f.dataSourceName = QStringLiteral("dsIAdjust");
        f.keyField = QStringLiteral("AdjustmentID");
        f.lineTables = { QStringLiteral("IAdjDet") };
        f.index = QStringLiteral("PeriodDateDESC");
        f.dateField = QStringLiteral("AdjDate");
        f.prepareTable = &prepareCounts;
        f.columns = {
            ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("会计期间"), 64)
                .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
            ui::GridColumn(QStringLiteral("AdjDate"), QStringLiteral("盘点日期"), 96),
            ui::GridColumn(
                QStringLiteral("AdjTypeDescription"), QStringLiteral("库存盘点类型"), 110),
            ui::GridColumn(QStringLiteral("AdjDescription"), QStringLiteral("摘要"), 220),
            ui::GridColumn(QStringLiteral("WarehouseName"), QStringLiteral("仓库门市"), 120),
            ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 40)
                .withAlignment(Qt::AlignCenter),
        };
        f.find = false;
        f.helpMenuText = QStringLiteral("库存盘点 帮助(&H)");
        f.helpCaption = QStringLiteral("库存盘点 帮助");
        f.helpText = QStringLiteral(
            "库存盘点记录一个仓库门市的库存调整：每一行是一个商品和要加到库存数量上的"
            "数量，负数表示减少（例如 -1 表示丢失或损坏一件）。盘点登帐后才改变库存，"
            "已登帐的盘点不能修改或删除；要撤销它，请输入一个数量相反的新盘点。");
        f.showNew = [](const store::DatabasePtr &db, const core::ModuleContext *context) {
            TfrmInvAdjustment::showNew(db, context);
        };
        f.showDocument
            = [](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context) {
                  TfrmInvAdjustment::showCount(db, id, context);
              };
        f.newUnderHourglass = true;
        f.deleteQuestion = [](const store::Dataset &count) {
            return QStringLiteral("删除盘点 '") + description(count) + QStringLiteral("'?");
        };
        f.postedRefusal = [](const store::Dataset &count) {
            return QStringLiteral("无法删除盘点 '") + description(count)
                + QStringLiteral("'...\r该盘点已经登帐");
        };
        f.filterDialogName = QStringLiteral("frmInvAdjustmentsFilter");
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmInvAdjustmentsFilter(list.database(), &list, &list);
        };
        // The cast holds because countList is used only by the TfrmInvAdjustments constructor;
        // giving this family to another window class would break it.
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            return static_cast<const TfrmInvAdjustments &>(list).makeReport();
        };
        f.makePostDialog
            = [](const store::DatabasePtr &db) -> std::unique_ptr<core::PostingDialog> {
            return std::make_unique<TfrmInvAdjustmentsPost>(db);
        };
        // The same list serves the posting dialog, so deleting and posting take IAdjust before
        // IBalance and cannot each hold the table the other is waiting for.
        f.postingLocks = countPostingLocks();
        return f;
    }

} // namespace

// The members point into what the base constructor built, so they are read after it has run. The
// two lookup tables are found by object name; findChild gives null when no child table bears it.
TfrmInvAdjustments::TfrmInvAdjustments(store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(countList(), std::move(db), parent)
    , tblIAdjust(table())
    , tblWarehse(findChild<store::Table *>(QStringLiteral("tblWarehse")))
    , tblIAdjustType(findChild<store::Table *>(QStringLiteral("tblIAdjustType")))
    , dsIAdjust(dataSource)
{ }

// Passes the filter text even while filtering is off; the flag tells the report whether to use it.
std::unique_ptr<TrptInvAdjustments> TfrmInvAdjustments::makeReport() const
{
    return std::make_unique<TrptInvAdjustments>(database(), filterText(), tblIAdjust->filtered());
}

// The base call must stay qualified: this method hides the base one, and an unqualified call would
// recurse without end. The downcast holds because makeFilterDialog makes that type.
TfrmInvAdjustmentsFilter *TfrmInvAdjustments::filterDialog()
{
    return static_cast<TfrmInvAdjustmentsFilter *>(core::DocumentListWindow::filterDialog());
}

} // namespace inventory
