#pragma once
#include <optional>

class QWidget;

namespace core {
class ModuleContext;
}

namespace retail {

// Registers the buyer windows: the list frmBuyers, the editor frmBuyer (a window made under that
// name starts a new buyer; a stored one opens by key through the opener "Buyer") and the type
// tree frmBuyerTypesTree.
void registerBuyerWindows(core::ModuleContext &context);

// The buyer picker of the retail editors: the buyer list after the right "Buyers" ("顾客"),
// unfiltered, its filter reset, on the buyer `buyerId` or its first row (core::OpenAndLocate).
QWidget *openBuyersAt(const core::ModuleContext &context, std::optional<qint64> buyerId);

} // namespace retail
