#include "shell/Modules.h"

#include "core/ModuleContext.h"
#include "inventory/InventoryModule.h"
#include "ledger/LedgerModule.h"
#include "sales/SalesModule.h"
#include "shell/ImportForm.h"
#include "shell/PackForm.h"
#include "shell/Security.h"
#include "shell/ShellHooks.h"

namespace shell {

core::ModuleContext &moduleContext()
{
    // The session's open company and the main window's rights check, as the hooks have them
    // when a module asks.
    static core::ModuleContext context({}, [](const QString &right, const QString &description) {
        return hooks().checkSecurity(right, description);
    });
    return context;
}

void registerModules()
{
    moduleContext().keep(installSecurityHooks());
    moduleContext().keep(registerPackWindow());
    moduleContext().keep(registerImportWindow());
    ledger::registerModule(moduleContext());
    inventory::registerModule(moduleContext());
    sales::registerModule(moduleContext());
}

} // namespace shell
