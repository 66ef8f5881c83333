#pragma once

namespace core {
class ModuleContext;
}

namespace inventory {

// Registers the stock totals (frmInvTotals) and the stock history (frmInvHistory), each made on
// the context's company; the context must outlive the registration.
void registerStockWindows(core::ModuleContext &context);
void unregisterStockWindows();

} // namespace inventory
