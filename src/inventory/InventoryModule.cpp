#include "inventory/InventoryModule.h"

#include "core/ModuleContext.h"
#include "inventory/InventoryMasters.h"

namespace inventory {

void registerModule(core::ModuleContext &context)
{
    registerMasterWindows(context);
}

void unregisterModule()
{
    unregisterMasterWindows();
}

} // namespace inventory
