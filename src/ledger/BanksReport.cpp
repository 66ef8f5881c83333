/*
 * Sets the shared list report up for the bank kind.
 */
#include "ledger/BanksReport.h"

namespace ledger {

TrptBanks::TrptBanks(const store::DatabasePtr &db)
    : MasterListReport(bankKind(), db)
{ }

} // namespace ledger
