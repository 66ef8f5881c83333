#pragma once

namespace core {
class ModuleContext;
}

namespace inventory {

// Offers everything the inventory has for the rest of the program: the item type tree, the item
// list and editor, warehouses, stock count types, receipts and returns, the stock totals and
// the stock history. The registrations last as long as the context.
void registerModule(core::ModuleContext &context);

} // namespace inventory
