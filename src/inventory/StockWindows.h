#pragma once

namespace core {
class ModuleContext;
}

namespace inventory {

// Registers the stock totals (frmInvTotals) and the stock history (frmInvHistory), each made on
// the context's company; the registrations last as long as the context.
void registerStockWindows(core::ModuleContext &context);

} // namespace inventory
