#include "inventory/InventoryModule.h"

#include "core/ModuleContext.h"
#include "inventory/InventoryMasters.h"
#include "inventory/ItemSearchForm.h"

namespace inventory {

void registerModule(core::ModuleContext &context)
{
    registerMasterWindows(context);
    registerItemSearch(context);
}

void unregisterModule()
{
    unregisterItemSearch();
    unregisterMasterWindows();
}

} // namespace inventory
