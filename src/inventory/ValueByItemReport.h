#pragma once
#include "inventory/ValueReport.h"

namespace inventory {

// "存货价值依据商品": one line per item with its stock of every warehouse (or of the chosen
// one) summed and valued; the summary "合计报告:" sums the values.
class TrptValueByItem : public ValueReport
{
public:
    // Throws store::Error.
    explicit TrptValueByItem(const store::DatabasePtr &db);
};

} // namespace inventory
