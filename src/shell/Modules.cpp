#include "shell/Modules.h"

#include "core/Session.h"
#include "ledger/VoucherWindows.h"
#include "shell/ImportForm.h"
#include "shell/PackForm.h"
#include "shell/Security.h"

namespace shell {

void registerModules()
{
    installSecurityHooks();
    registerPackWindow();
    registerImportWindow();
    ledger::registerVoucherWindows([] { return core::session().database(); });
}

} // namespace shell
