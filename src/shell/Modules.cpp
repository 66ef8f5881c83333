#include "shell/Modules.h"

#include "core/Session.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLAccountSearchForm.h"
#include "ledger/JVForm.h"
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
    // The voucher lines pick accounts through the chart's own calling order
    // (type filter off, positioned at the line's account).
    ledger::setAccountPicker([company](qint64 current, QWidget *) -> std::optional<qint64> {
        if (const std::optional<int> chosen = ledger::chooseAccount(company(), int(current)))
            return *chosen;
        return std::nullopt;
    });
}

} // namespace shell
