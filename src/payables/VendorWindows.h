#pragma once

namespace core {
class ModuleContext;
}

namespace payables {

// The vendor windows by form name (frmVendors, frmVendor, frmVendorTypesTree) and the vendor
// editor as the opener of a vendor by key. The registrations last as long as the context.
void registerVendorWindows(core::ModuleContext &context);

} // namespace payables
