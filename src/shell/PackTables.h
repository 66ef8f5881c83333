#pragma once
#include <span>

namespace shell {

// The tables pack and repair works on, by plain name, in the order it works on them (55). The
// other 38 company tables (the cash-sale, retail, distributor and return families, the retail
// buyers, the distributor stock, the purchase returns, Department, VendorType, IAdjustType and
// ItemCarNameCode) are neither repaired nor compacted.
std::span<const char *const> packTables();

} // namespace shell
