#pragma once

namespace core {
class ModuleContext;
}

namespace inventory {

// Offers everything the inventory has for the rest of the program: the item type tree, the item
// list and editor, warehouses and stock count types, and the "item" picker. The context must
// outlive the registration.
void registerModule(core::ModuleContext &context);
void unregisterModule();

} // namespace inventory
