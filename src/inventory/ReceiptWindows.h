#pragma once

namespace core {
class ModuleContext;
}

namespace inventory {

// Registers the receipt and return lists (frmInvReceipts, frmUnInvReceipts) and the opener of a
// receipt and of a return by their movement words ("进货", "进退货") for the stock history; the
// editors' party buttons check rights through `context`, whose life the registrations last.
void registerReceiptWindows(core::ModuleContext &context);

} // namespace inventory
