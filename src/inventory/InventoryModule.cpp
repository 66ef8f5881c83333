#include "inventory/InventoryModule.h"

#include "core/ModuleContext.h"
#include "inventory/InventoryMasters.h"
#include "inventory/ItemSearchForm.h"
#include "inventory/ReceiptWindows.h"

namespace inventory {

void registerModule(core::ModuleContext &context)
{
    registerMasterWindows(context);
    registerItemSearch(context);
    registerReceiptWindows(context);
}

void unregisterModule()
{
    unregisterReceiptWindows();
    unregisterItemSearch();
    unregisterMasterWindows();
}

} // namespace inventory
