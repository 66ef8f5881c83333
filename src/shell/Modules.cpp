#include "shell/Modules.h"

#include "core/Session.h"
#include "ledger/AccountWindows.h"
#include "ledger/VoucherWindows.h"
#include "shell/ImportForm.h"
#include "shell/PackForm.h"
#include "shell/Security.h"
#include "shell/ShellHooks.h"

namespace shell {

void registerModules()
{
    installSecurityHooks();
    registerPackWindow();
    registerImportWindow();
    const auto company = [] { return core::session().database(); };
    ledger::registerAccountWindows(company, [](const QString &right, const QString &description) {
        return hooks().checkSecurity(right, description);
    });
    ledger::registerVoucherWindows(company);
}

} // namespace shell
