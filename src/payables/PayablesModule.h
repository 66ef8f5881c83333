#pragma once

namespace core {
class ModuleContext;
}

namespace payables {

// Offers what the payables module has for the rest of the program: the vendors, the payable
// invoices and cheques, their posting and the payables reports. The registrations last as long as
// the context.
void registerModule(core::ModuleContext &context);

} // namespace payables
