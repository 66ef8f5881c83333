#pragma once

namespace core {
class ModuleContext;
}

namespace payables {

// The cheque family's windows: the editor (frmAPCheque, also the opener of "应付"/"付款"
// vouchers' cheques by ChequeID), the list (frmAPCheques) and its posting and printing dialogs.
void registerAPChequeWindows(core::ModuleContext &context);

} // namespace payables
