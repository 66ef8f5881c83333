#pragma once
#include "core/PostingRun.h"
#include "store/Database.h"

namespace generate {

// make_company --post for retail invoices: every second generated retail invoice not printed yet
// is marked printed through the printing dialog's marking (no printer), then every printed,
// unposted retail invoice is posted through the posting dialog's routine, dated today. Returns
// the run's result; `marked` gets how many were marked.
core::PostingResult markAndPostRetailInvoices(store::Database &db, int *marked = nullptr);

} // namespace generate
