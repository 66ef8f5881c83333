/*
 * Supplies currencyKind() and the database to the shared list report.
 */
#include "ledger/CurrenciesReport.h"

namespace ledger {

TrptCurrencies::TrptCurrencies(const store::DatabasePtr &db)
    : MasterListReport(currencyKind(), db)
{ }

} // namespace ledger
