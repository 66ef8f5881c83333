#pragma once

namespace core {
class ModuleContext;
}

// The account totals, the budgets, the ledger history and the ledger report wizard as the rest of
// the program reaches them.
namespace ledger {

// Registers the factories of frmGLBalances, frmGLBudget, frmGLHistory, frmGLHistoryFilter and
// frmGLReports in the context's registry, each made on the context's company. The registrations
// last as long as the context.
void registerTotalsWindows(core::ModuleContext &context);

} // namespace ledger
