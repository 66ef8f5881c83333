#include "payables/VendorTypes.h"

namespace payables {

namespace {

    // The refusal ends at the dots: "无法删除！'零件'...".
    constexpr core::TypeUse vendorTypeUses[] = {
        { "Vendor", "VendorTypeID", "" },
    };

    const core::TypeTreeKind vendorTypes {
        .table = "VendorType",
        .keyField = "VendorTypeID",
        .parentField = "VT_parent",
        .nameField = "TypeName",
        .nameIndex = "TypeName1",
        .topIsOwnKey = false,
        .formName = "frmVendorTypesTree",
        .caption = "供应商类别",
        .helpContext = 760,
        .newName = "新建分类",
        .childSuffix = " -> 子类",
        .helpItem = "供应商类别 帮助(&H)",
        .helpText = "",
        .uses = vendorTypeUses,
        .copiedFields = {},
        .reportTitle = "",
        .reportSql = "",
        .memberField = "VendorTypeID",
        // Deleting a type with its subtree would leave the vendors of the types below on keys
        // that no longer exist, for a later new type to take over.
        .childrenReason = "该类别下还有子类别，要删除该类别请先删除其子类别！",
        .deleteKeyRunsCommand = true,
    };

} // namespace

const core::TypeTreeKind &vendorTypeKind()
{
    return vendorTypes;
}

} // namespace payables
