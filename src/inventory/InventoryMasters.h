#pragma once
#include "ledger/MasterRecords.h"

namespace core {
class ModuleContext;
}

// Warehouses (frmWarehouses, frmWarehouse) and stock count types (frmInvAdjustmentTypes,
// frmInvAdjustmentType) as masters of the list and editor the ledger's currencies use.
namespace inventory {

const ledger::MasterKind &warehouseKind();
const ledger::MasterKind &adjustmentTypeKind();

void registerMasterWindows(core::ModuleContext &context);

} // namespace inventory
