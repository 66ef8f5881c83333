#pragma once
#include "inventory/StockFilterDialog.h"

namespace inventory {

// The stock totals' filter (frmInvTotalsFilter, "入库单汇总 筛选").
class TfrmInvTotalsFilter : public StockFilterDialog
{
    Q_OBJECT
public:
    explicit TfrmInvTotalsFilter(store::DatabasePtr db, QWidget *parent = nullptr);
};

} // namespace inventory
