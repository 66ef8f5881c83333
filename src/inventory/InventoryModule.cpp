#include "inventory/InventoryModule.h"

#include "core/ModuleContext.h"
#include "inventory/CountWindows.h"
#include "inventory/InventoryMasters.h"
#include "inventory/ItemSearchForm.h"

namespace inventory {

void registerModule(core::ModuleContext &context)
{
    registerMasterWindows(context);
    registerItemSearch(context);
    registerCountWindows(context);
}

void unregisterModule()
{
    unregisterCountWindows();
    unregisterItemSearch();
    unregisterMasterWindows();
}

} // namespace inventory
