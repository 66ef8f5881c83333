/*
 * Describes the count list's filter to the dialog frame as one choice, the warehouse, plus the
 * title for the posted state; the two accessors translate between that choice's key and an
 * optional id.
 */
#include "inventory/InvAdjustmentsFilterForm.h"

#include "inventory/ReceiptsFilterForm.h"

namespace inventory {

namespace {

    core::FilterCriteria countCriteria()
    {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmInvAdjustmentsFilter");
        c.caption = QStringLiteral("库存盘点筛选");
        // The position in this list is the index used below: the warehouse is choice 0.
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

std::optional<qint64> TfrmInvAdjustmentsFilter::SelectedWarehouseID() const
{
    const QVariant key = chosenKey(0);
    if (!key.isValid() || key.isNull())
        return std::nullopt;
    return key.toLongLong();
}

void TfrmInvAdjustmentsFilter::setSelectedWarehouseID(std::optional<qint64> warehouseId)
{
    choose(0, warehouseId ? QVariant(*warehouseId) : QVariant());
}

} // namespace inventory
