/*
 * Registers the windows for account balances, budgets, history and ledger reports by name, each
 * with a factory that creates the form.
 */
#include "ledger/TotalsWindows.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "ledger/GLBalancesForm.h"
#include "ledger/GLBudgetForm.h"
#include "ledger/GLHistoryForm.h"
#include "ledger/GLReportsForm.h"

namespace ledger {

void registerTotalsWindows(core::ModuleContext &context)
{
    // The lambdas copy this pointer, not the company, so each window gets the company that is
    // current when its factory runs.
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmGLBalances"), [ctx] { return new TfrmGLBalances(ctx->company()); });
    context.registerWindow(
        QStringLiteral("frmGLBudget"), [ctx] { return new TfrmGLBudget(ctx->company()); });
    context.registerWindow(
        QStringLiteral("frmGLHistory"), [ctx] { return new TfrmGLHistory(ctx->company()); });
    context.registerWindow(QStringLiteral("frmGLHistoryFilter"),
        [ctx] { return new TfrmGLHistoryFilter(ctx->company()); });
    context.registerWindow(
        QStringLiteral("frmGLReports"), [ctx] { return new TfrmGLReports(ctx->company()); });
}

} // namespace ledger
