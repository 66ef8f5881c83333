#include "retail/RetailModule.h"

#include "core/ModuleContext.h"
#include "retail/ARInvoicesPOSPostForm.h"
#include "retail/ARInvoicesPOSPAYForm.h"

namespace retail {

void registerModule(core::ModuleContext &context)
{
    // Each family registers its windows through its own routine, called here.
    registerRetailInvoicePosting(context);
    registerCashTicketWindows(context);
}

} // namespace retail
