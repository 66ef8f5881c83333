#pragma once

namespace core {
class ModuleContext;
}

namespace payables {

// Registers the payable invoice windows: the list (frmAPInvoices, which enables the main menu's
// command), the editor (frmAPInvoice) and its opener by the posting words "应付"/"票据", and the
// posting dialog (frmAPInvoicesPost).
void registerAPInvoiceWindows(core::ModuleContext &context);

} // namespace payables
