#pragma once
#include "core/FilterDialogBase.h"

#include <optional>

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

    // The warehouse chosen; nothing when none is (0 is a warehouse's key).
    std::optional<qint64> SelectedWarehouseID() const;
    void setSelectedWarehouseID(std::optional<qint64> warehouseId);
};

} // namespace inventory
