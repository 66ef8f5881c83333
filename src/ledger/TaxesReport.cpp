/*
 * Sets up the shared list report with the tax description.
 */
#include "ledger/TaxesReport.h"

namespace ledger {

TrptTaxes::TrptTaxes(const store::DatabasePtr &db)
    : MasterListReport(taxKind(), db)
{ }

} // namespace ledger
