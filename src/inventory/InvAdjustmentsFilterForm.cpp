#include "inventory/InvAdjustmentsFilterForm.h"

#include "inventory/ReceiptsFilterForm.h"

namespace inventory {

namespace {

    core::FilterCriteria countCriteria()
    {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmInvAdjustmentsFilter");
        c.caption = QStringLiteral("库存盘点筛选");
        c.choices = { warehouseChoice() };
        c.postedTitle = QStringLiteral("登帐");
        return c;
    }

} // namespace

TfrmInvAdjustmentsFilter::TfrmInvAdjustmentsFilter(
    const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(countCriteria(), db, list, parent)
    , cboWarehouse(choiceBox(0))
{ }

qint64 TfrmInvAdjustmentsFilter::SelectedWarehouseID() const
{
    const qint64 key = chosenKey(0).toLongLong();
    return key > 0 ? key : 0;
}

void TfrmInvAdjustmentsFilter::setSelectedWarehouseID(qint64 warehouseId)
{
    choose(0, warehouseId > 0 ? QVariant(warehouseId) : QVariant());
}

} // namespace inventory
