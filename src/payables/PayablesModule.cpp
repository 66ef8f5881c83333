#include "payables/PayablesModule.h"

#include "core/ModuleContext.h"
#include "payables/APChequeWindows.h"
#include "payables/APInvoiceWindows.h"
#include "payables/APReportsForm.h"
#include "payables/VendorWindows.h"

namespace payables {

void registerModule(core::ModuleContext &context)
{
    // Each family registers its windows through its own routine, called here.
    registerAPChequeWindows(context);
    registerAPInvoiceWindows(context);
    registerAPReportsWindows(context);
    registerVendorWindows(context);
}

} // namespace payables
