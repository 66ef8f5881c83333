#pragma once

namespace core {
class ModuleContext;
}

namespace ledger {

// Offers everything the ledger has for the rest of the program: the account windows and the
// chart's "account" picker, the voucher list and the openers of the ledger's own vouchers, and
// the voucher lines' use of the account picker of `context`. The registrations last as long
// as the context.
void registerModule(core::ModuleContext &context);

} // namespace ledger
