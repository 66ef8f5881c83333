#pragma once
#include "core/TypeTree.h"

namespace sales {

// The customer type tree (CusType, keyed CustomerTypeID, parent CT_parent, null at the top) with
// the words of its window and its guards: a type is kept while a customer has it or types hang
// below it.
const core::TypeTreeKind &customerTypeKind();

} // namespace sales
