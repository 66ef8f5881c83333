#include "inventory/InventoryModule.h"

#include "core/ModuleContext.h"

namespace inventory {

void registerModule(core::ModuleContext &context)
{
    (void)context;
}

void unregisterModule() { }

} // namespace inventory
