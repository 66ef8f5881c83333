#pragma once
#include "inventory/ValueReport.h"

namespace inventory {

// "存货价值依据类别/商品": the items' summed stock grouped by item type: the type's name, one
// line per item, "类别合计:" with the type's value; the summary "合计报告:" sums them all.
class TrptValueByTypeItem : public ValueReport
{
public:
    // Throws store::Error.
    explicit TrptValueByTypeItem(const store::DatabasePtr &db);
};

} // namespace inventory
