#pragma once

namespace core {
class ModuleContext;
}

namespace sales {

// Offers what the sales module has for the rest of the program: the customer type tree. The
// registrations last as long as the context.
void registerModule(core::ModuleContext &context);

} // namespace sales
