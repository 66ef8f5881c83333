#include "inventory/InventoryModule.h"

#include "core/ModuleContext.h"
#include "inventory/ItemSearchForm.h"

namespace inventory {

void registerModule(core::ModuleContext &context)
{
    registerItemSearch(context);
}

void unregisterModule()
{
    unregisterItemSearch();
}

} // namespace inventory
