/*
 * Gives the shared stock filter dialog the history's own form name and texts, and the history
 * window's name.
 */
#include "inventory/InvHistoryFilterForm.h"

namespace inventory {

TfrmInvHistoryFilter::TfrmInvHistoryFilter(store::DatabasePtr db, QWidget *parent)
    : StockFilterDialog(QStringLiteral("frmInvHistoryFilter"),
        QStringLiteral("库存商品历史记录 筛选"), QStringLiteral("编号:"), QStringLiteral(" 不存在"),
        QStringLiteral("frmInvHistory"), std::move(db), parent)
{ }

} // namespace inventory
