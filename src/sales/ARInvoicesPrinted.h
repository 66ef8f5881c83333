#pragma once
#include "store/Database.h"

#include <functional>
#include <optional>
#include <vector>

namespace sales {

struct InvoiceFamily;

// Sets `Printed` on the invoices `invoices`, all of them in one transaction: a failure part way
// (a store error, or `progress` throwing) leaves every one of them as it was. `progress` gets
// the number marked so far after each invoice. Throws store::Error.
void markInvoicesPrinted(store::Database &db, const std::vector<qint64> &invoices,
    const std::function<void(int done)> &progress = {});

// The same on the header table of `family` (ARInvPOS for retail invoices).
void markInvoicesPrinted(store::Database &db, const InvoiceFamily &family,
    const std::vector<qint64> &invoices, const std::function<void(int done)> &progress = {});

// Whether the invoice `key` is marked printed; nullopt when there is no such invoice. Throws
// store::Error.
std::optional<bool> invoicePrinted(store::Database &db, qint64 key);

} // namespace sales
