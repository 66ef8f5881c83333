#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The printed tax list: "税", name, rate, code and description by name.
class TrptTaxes : public MasterListReport
{
public:
    explicit TrptTaxes(const store::DatabasePtr &db);
};

} // namespace ledger
