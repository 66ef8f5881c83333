#pragma once
#include "inventory/ValueReport.h"

namespace inventory {

// "存货价值依据类别/商品/仓库门市": one line per item and warehouse, grouped by item type
// and item: the type's name, the item's lines with the subtotal "商品合计:" for an item in
// two or more warehouses, "类别总计:" with the type's value; the summary "合计报告:".
class TrptValueByTypeItemWhse : public ValueReport
{
public:
    // Throws store::Error.
    explicit TrptValueByTypeItemWhse(const store::DatabasePtr &db);
};

} // namespace inventory
