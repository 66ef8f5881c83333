#pragma once

namespace core {
class ModuleContext;
}

namespace retail {

// Offers what the retail module has for the rest of the program: the buyers, the retail invoices,
// receipts and cash tickets and their posting. The registrations last as long as the context.
void registerModule(core::ModuleContext &context);

} // namespace retail
