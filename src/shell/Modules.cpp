#include "shell/Modules.h"

#include "core/ModuleContext.h"
#include "inventory/InventoryModule.h"
#include "ledger/LedgerModule.h"
#include "payables/PayablesModule.h"
#include "retail/RetailModule.h"
#include "sales/SalesModule.h"
#include "shell/ImportForm.h"
#include "shell/PackForm.h"
#include "shell/Security.h"
#include "shell/ShellHooks.h"

namespace shell {

std::unique_ptr<core::ModuleContext> makeModuleContext()
{
    // The session's open company and the main window's rights check, as the hooks have them
    // when a module asks.
    return std::make_unique<core::ModuleContext>(core::ModuleContext::CompanyDatabase {},
        [](const QString &right, const QString &description) {
            return hooks().checkSecurity(right, description);
        });
}

void registerModules(core::ModuleContext &context)
{
    context.keep(installSecurityHooks());
    context.keep(registerPackWindow());
    context.keep(registerImportWindow());
    ledger::registerModule(context);
    inventory::registerModule(context);
    sales::registerModule(context);
    payables::registerModule(context);
    retail::registerModule(context);
}

} // namespace shell
