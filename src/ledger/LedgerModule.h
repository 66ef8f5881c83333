#pragma once

namespace core {
class ModuleContext;
}

namespace ledger {

// Offers everything the ledger has for the rest of the program: the account windows and the
// chart's "account" picker, the voucher list and the openers of the ledger's own vouchers, and
// the voucher lines' use of the account picker of `context`. The context must outlive the
// registration.
void registerModule(core::ModuleContext &context);
void unregisterModule();

} // namespace ledger
