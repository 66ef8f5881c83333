#pragma once
#include "store/Database.h"

namespace core {
class ModuleContext;
}

namespace inventory {

// Registers the stock count list (frmInvAdjustments) and the opener of a count from the stock
// history (movement word "盘点", the count's AdjustmentID). The registrations last as long
// as the context.
void registerCountWindows(core::ModuleContext &context);

// The stock history's source command for a count: a new editor on it. Throws ui::UserError when
// the count is gone.
void openCountEditor(const store::DatabasePtr &db, qint64 adjustmentId,
    const core::ModuleContext *context = nullptr);

} // namespace inventory
