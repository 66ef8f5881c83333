#pragma once
#include "core/PartyHistory.h"

namespace payables {

// The vendors' tables and words for the party history: payable invoices and cheques, a void
// cheque never listed.
const core::PartyHistoryTables &vendorHistoryTables();

// The payables history (rptAPHistory, "历史记录"): the payable invoices and cheques of one posting
// month by vendor, the vendor instance of the party history.
class TrptAPHistory : public core::PartyHistoryReport
{
public:
    TrptAPHistory(const store::DatabasePtr &db, const core::PartyHistoryChoice &choice);
};

} // namespace payables
