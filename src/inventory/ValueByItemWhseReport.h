#pragma once
#include "inventory/ValueReport.h"

namespace inventory {

// "存货价值依据商品/仓库门市": one line per item and warehouse, grouped by item (its number
// and description on its first line only); an item in two or more warehouses gets the
// subtotal "商品合计:"; the summary "合计报告:" sums the values.
class TrptValueByItemWhse : public ValueReport
{
public:
    // Throws store::Error.
    explicit TrptValueByItemWhse(const store::DatabasePtr &db);
};

} // namespace inventory
