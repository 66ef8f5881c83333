#pragma once
#include "core/FilterDialogBase.h"

class QComboBox;

namespace inventory {

// The count list's filter (frmInvAdjustmentsFilter): one warehouse and whether posted ("登帐").
// Each showing starts with no warehouse chosen.
class TfrmInvAdjustmentsFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    explicit TfrmInvAdjustmentsFilter(
        const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboWarehouse; // the warehouses by name, each with its key

    // The warehouse chosen when its key is above 0, else 0.
    qint64 SelectedWarehouseID() const;
    void setSelectedWarehouseID(qint64 warehouseId);
};

} // namespace inventory
