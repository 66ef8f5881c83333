/*
 * Runs the shared party history report on the customer tables.
 */
#include "sales/ARReports.h"

namespace sales {

TrptARHistory::TrptARHistory(const store::DatabasePtr &db, const core::PartyHistoryChoice &choice)
    : core::PartyHistoryReport(db, core::customerHistoryTables(), choice)
{ }

} // namespace sales
