#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The printed currency list: "货币", names and exchange rates by name.
class TrptCurrencies : public MasterListReport
{
public:
    explicit TrptCurrencies(const store::DatabasePtr &db);
};

} // namespace ledger
