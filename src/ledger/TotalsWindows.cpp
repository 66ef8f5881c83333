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
    core::Registry &registry = context.registry();
    core::ModuleContext *ctx = &context;
    registry.registerWindow(
        QStringLiteral("frmGLBalances"), [ctx] { return new TfrmGLBalances(ctx->company()); });
    registry.registerWindow(
        QStringLiteral("frmGLBudget"), [ctx] { return new TfrmGLBudget(ctx->company()); });
    registry.registerWindow(
        QStringLiteral("frmGLHistory"), [ctx] { return new TfrmGLHistory(ctx->company()); });
    registry.registerWindow(QStringLiteral("frmGLHistoryFilter"),
        [ctx] { return new TfrmGLHistoryFilter(ctx->company()); });
    registry.registerWindow(
        QStringLiteral("frmGLReports"), [ctx] { return new TfrmGLReports(ctx->company()); });
}

void unregisterTotalsWindows()
{
    for (const char *name :
        { "frmGLBalances", "frmGLBudget", "frmGLHistory", "frmGLHistoryFilter", "frmGLReports" })
        core::registry().unregisterWindow(QString::fromLatin1(name));
}

} // namespace ledger
