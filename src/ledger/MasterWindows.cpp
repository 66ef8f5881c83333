#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "ledger/BankBookForm.h"
#include "ledger/BanksForm.h"
#include "ledger/CurrenciesForm.h"
#include "ledger/MasterForms.h"
#include "ledger/TaxesForm.h"

namespace ledger {

void registerMasterWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    core::Registry &registry = context.registry();
    registry.registerWindow(
        QStringLiteral("frmCurrencies"), [ctx] { return new TfrmCurrencies(ctx->company()); });
    registry.registerWindow(
        QStringLiteral("frmTaxes"), [ctx] { return new TfrmTaxes(ctx->company()); });
    registry.registerWindow(
        QStringLiteral("frmBanks"), [ctx] { return new TfrmBanks(ctx->company()); });
    registry.registerWindow(
        QStringLiteral("frmBankBook"), [ctx] { return new TfrmBankBook(ctx->company()); });
}

void unregisterMasterWindows()
{
    for (const char *name : { "frmCurrencies", "frmTaxes", "frmBanks", "frmBankBook" })
        core::registry().unregisterWindow(QString::fromLatin1(name));
}

} // namespace ledger
