#pragma once
#include "core/TypeTree.h"

namespace inventory {

// The item type tree (ItemType, keyed ItemTypeID, parent ItemTypeUPNO, top-level types their
// own parent) with the words of its window, its guard and its printed list.
const core::TypeTreeKind &itemTypeKind();

} // namespace inventory
