/*
 * Sets up the shared stock filter dialog for the stock totals by handing its base the titles and
 * names.
 */
#include "inventory/InvTotalsFilterForm.h"

namespace inventory {

TfrmInvTotalsFilter::TfrmInvTotalsFilter(store::DatabasePtr db, QWidget *parent)
    : StockFilterDialog(QStringLiteral("frmInvTotalsFilter"), QStringLiteral("入库单汇总 筛选"),
        QStringLiteral("商品编号:"), QStringLiteral(" 未找到"), QStringLiteral("frmInvTotals"),
        std::move(db), parent)
{ }

} // namespace inventory
