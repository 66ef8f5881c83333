/*
 * Describes the filter of the receipt and return lists as data for the common filter dialog: form
 * name, caption and one warehouse choice. The two concrete dialogs differ only in the form name
 * they pass.
 */
#include "inventory/ReceiptsFilterForm.h"

namespace inventory {

core::FilterChoice warehouseChoice()
{
    core::FilterChoice c;
    c.name = QStringLiteral("cboWarehouse");
    c.label = QStringLiteral("仓库门市:");
    c.field = QStringLiteral("WarehouseID");
    // The key as second sort term keeps warehouses of the same name in a steady order.
    c.query = QStringLiteral(
        "SELECT WarehouseID, WarehouseName FROM Warehse ORDER BY WarehouseName, WarehouseID");
    return c;
}

namespace {

    core::FilterCriteria receiptCriteria(const QString &formName)
    {
        core::FilterCriteria c;
        c.formName = formName;
        // Both lists' filters bear the receipt's caption.
        c.caption = QStringLiteral("进货单 筛选");
        // The position in this list is the index of the box: the constructor takes choiceBox(0) as
        // cboWarehouse, so a choice put in front would make it point to the wrong box.
        c.choices = { warehouseChoice() };
        return c;
    }

} // namespace

ReceiptsFilterDialog::ReceiptsFilterDialog(
    const QString &formName, store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(receiptCriteria(formName), std::move(db), list, parent)
    , cboWarehouse(choiceBox(0))
{ }

TfrmInvReceiptsFilter::TfrmInvReceiptsFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : ReceiptsFilterDialog(QStringLiteral("frmInvReceiptsFilter"), std::move(db), list, parent)
{ }

TfrmUnInvReceiptsFilter::TfrmUnInvReceiptsFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : ReceiptsFilterDialog(QStringLiteral("frmUnInvReceiptsFilter"), std::move(db), list, parent)
{ }

} // namespace inventory
