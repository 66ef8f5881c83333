#pragma once
#include "core/PartyHistory.h"

namespace sales {

// The receivables history (rptARHistory, "历史记录"): the sales invoices and receipts of one
// posting month by customer, the customer instance of the party history.
class TrptARHistory : public core::PartyHistoryReport
{
public:
    TrptARHistory(const store::DatabasePtr &db, const core::PartyHistoryChoice &choice);
};

} // namespace sales
