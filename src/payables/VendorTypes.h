#pragma once
#include "core/TypeTree.h"

namespace payables {

// The vendor type tree (VendorType, keyed VendorTypeID, parent VT_parent, null at the top) with
// the words of its window and its guards: a type is kept while a vendor has it or types hang
// below it.
const core::TypeTreeKind &vendorTypeKind();

} // namespace payables
