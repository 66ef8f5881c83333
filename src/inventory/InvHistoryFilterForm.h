#pragma once
#include "inventory/StockFilterDialog.h"

namespace inventory {

// The stock history's filter (frmInvHistoryFilter, "库存商品历史记录 筛选").
class TfrmInvHistoryFilter : public StockFilterDialog
{
    Q_OBJECT
public:
    explicit TfrmInvHistoryFilter(store::DatabasePtr db, QWidget *parent = nullptr);
};

} // namespace inventory
