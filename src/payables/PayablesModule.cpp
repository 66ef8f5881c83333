#include "payables/PayablesModule.h"

#include "core/ModuleContext.h"

namespace payables {

void registerModule(core::ModuleContext &context)
{
    // Each family registers its windows through its own routine, called here.
    (void)context;
}

} // namespace payables
