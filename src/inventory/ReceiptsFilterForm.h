#pragma once
#include "core/FilterDialogBase.h"

class QComboBox;

namespace inventory {

// The filter of the receipt and return lists: a warehouse and whether posted, as
// "(WarehouseID = 2) AND (Posted = false)". Each showing starts with no warehouse chosen.
class ReceiptsFilterDialog : public core::FilterDialogBase
{
    Q_OBJECT
public:
    QComboBox *cboWarehouse;

protected:
    ReceiptsFilterDialog(const QString &formName, store::DatabasePtr db,
        core::DocumentListWindow *list, QWidget *parent);
};

class TfrmInvReceiptsFilter : public ReceiptsFilterDialog
{
    Q_OBJECT
public:
    TfrmInvReceiptsFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
};

class TfrmUnInvReceiptsFilter : public ReceiptsFilterDialog
{
    Q_OBJECT
public:
    TfrmUnInvReceiptsFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
};

// The warehouse choice of the stock filters: each warehouse by name with its key.
core::FilterChoice warehouseChoice();

} // namespace inventory
