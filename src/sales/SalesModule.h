#pragma once

namespace core {
class ModuleContext;
}

namespace sales {

// Offers what the sales module has for the rest of the program: the customer type tree, the
// invoice printing dialog (frmARInvoicesPrint), the invoice print options, the customer list and
// the salesmen. The registrations last as long as the context.
void registerModule(core::ModuleContext &context);

} // namespace sales
