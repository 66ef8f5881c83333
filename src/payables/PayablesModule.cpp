#include "payables/PayablesModule.h"

#include "core/ModuleContext.h"
#include "payables/APChequeWindows.h"

namespace payables {

void registerModule(core::ModuleContext &context)
{
    // Each family registers its windows through its own routine, called here.
    registerAPChequeWindows(context);
}

} // namespace payables
