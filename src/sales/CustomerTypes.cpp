#include "sales/CustomerTypes.h"

namespace sales {

namespace {

    constexpr core::TypeUse customerTypeUses[] = {
        { "Customer", "CustomerTypeID",
            "已经存在属于该客户类别的客户，要删除该类别请先删除该类别的客户资料！" },
    };

    const core::TypeTreeKind customerTypes {
        .table = "CusType",
        .keyField = "CustomerTypeID",
        .parentField = "CT_parent",
        .nameField = "TypeName",
        .nameIndex = "TypeName1",
        .topIsOwnKey = false,
        .formName = "frmCusTypesTree",
        .caption = "客户类型",
        .helpContext = 760,
        .newName = "新建分类",
        .childSuffix = "->子类",
        .helpItem = "客户类型 帮助(&H)",
        .helpText = "客户类型：客户类型是对客户的一个分类，定义客户类型的目的是便于对客户进行管理和"
                    "查询。例如用户可以以地区名为客户类型名称为一个地区的所有客户定义一个客户类型。"
                    "\n建议您将您的客户分类管理，有助于分析您的经营状况，更好的为企业创造利润。",
        .uses = customerTypeUses,
        .copiedFields = {},
        .reportTitle = "",
        .reportSql = "",
        .memberField = "CustomerTypeID",
        // Deleting a type with its subtree would leave the customers of the types below on keys
        // that no longer exist, for a later new type to take over.
        .childrenReason = "该类别下还有子类别，要删除该类别请先删除其子类别！",
        .deleteKeyRunsCommand = true,
    };

} // namespace

const core::TypeTreeKind &customerTypeKind()
{
    return customerTypes;
}

} // namespace sales
