/*
 * Registers the ledger's windows with a module context and hands the voucher lines an account
 * picker that runs through it; unregistering takes both back.
 */
#include "ledger/LedgerModule.h"

#include "core/ModuleContext.h"
#include "ledger/AccountWindows.h"
#include "ledger/CompanyForm.h"
#include "ledger/JVForm.h"
#include "ledger/MasterForms.h"
#include "ledger/TotalsWindows.h"
#include "ledger/VoucherWindows.h"

namespace ledger {

void registerModule(core::ModuleContext &context)
{
    registerAccountWindows(context);
    registerVoucherWindows(context);
    registerTotalsWindows(context);
    registerMasterWindows(context);
    registerCompanyWindows(context);
    // The picker keeps the context's address, so the context must stay alive until
    // unregisterModule empties it.
    setAccountPicker([ctx = &context](std::optional<qint64> current, QWidget *parent) {
        return ctx->pick(accountPickerKind(), current, parent);
    });
}

void unregisterModule()
{
    setAccountPicker({});
    unregisterTotalsWindows();
    unregisterCompanyWindows();
    unregisterMasterWindows();
    unregisterVoucherWindows();
    unregisterAccountWindows();
}

} // namespace ledger
