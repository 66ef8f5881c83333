#pragma once
// The company settings table lives in core, where the modules read it; the shell keeps its old
// names for it.
#include "core/CompanyTable.h"

namespace shell {
using core::CompanyTable;
using core::repairTable;
} // namespace shell
