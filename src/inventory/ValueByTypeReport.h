#pragma once
#include "inventory/ValueReport.h"

namespace inventory {

// "存货价值依据类别": one line per item type with the summed value of its items' stock (of
// every warehouse or of the chosen one); the summary "合计报告:" sums them.
class TrptValueByType : public ValueReport
{
public:
    // Throws store::Error.
    explicit TrptValueByType(const store::DatabasePtr &db);
};

} // namespace inventory
