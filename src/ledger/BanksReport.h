#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The printed bank list: "Banks", names and currencies by name; a bank whose currency is gone is
// left out.
class TrptBanks : public MasterListReport
{
public:
    explicit TrptBanks(const store::DatabasePtr &db);
};

} // namespace ledger
