/*
 * Registers the currency, tax, bank and bank book windows by name, each with a factory that
 * creates the form on demand.
 */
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
    // The factories capture this pointer and ask for the company when they run, so the context
    // must outlive them.
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmCurrencies"), [ctx] { return new TfrmCurrencies(ctx->company()); });
    context.registerWindow(
        QStringLiteral("frmTaxes"), [ctx] { return new TfrmTaxes(ctx->company()); });
    context.registerWindow(
        QStringLiteral("frmBanks"), [ctx] { return new TfrmBanks(ctx->company()); });
    context.registerWindow(
        QStringLiteral("frmBankBook"), [ctx] { return new TfrmBankBook(ctx->company()); });
}

} // namespace ledger
