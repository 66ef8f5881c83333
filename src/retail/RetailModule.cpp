#include "retail/RetailModule.h"

#include "core/ModuleContext.h"
#include "retail/ARInvoicesPOSForm.h"
#include "retail/ARInvoicesPOSPAYForm.h"
#include "retail/ARInvoicesPOSPostForm.h"
#include "retail/ARPaymentsPOSForm.h"
#include "retail/BuyerWindows.h"

namespace retail {

void registerModule(core::ModuleContext &context)
{
    // Each family registers its windows through its own routine, called here.
    registerRetailInvoicePosting(context);
    registerCashTicketWindows(context);
    registerBuyerWindows(context);
    registerRetailInvoiceWindows(context);
    registerRetailReceiptWindows(context);
}

} // namespace retail
