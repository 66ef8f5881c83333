#include "inventory/ItemTypes.h"

namespace inventory {

namespace {

    // Every column that names an item type: items, and the sales lines that keep their item's
    // type.
    constexpr core::TypeUse itemTypeUses[] = {
        { "Item", "ItemTypeID", "已经存在属于该商品类别的商品，要删除该类别请先删除商品！" },
        { "ARInvDet", "ItemTypeID",
            "已经存在属于该商品类别的销售单据，要删除该类别请先删除单据！" },
    };
    constexpr const char *copied[] = { "Inventory", "CostingMethod" };

    const core::TypeTreeKind itemTypes { "ItemType", "ItemTypeID", "ItemTypeUpNO", "TypeName",
        "TypeName1", true, "frmItemTypesTree", "商品类别", 760, "新建分类", " -> 子类名称",
        "商品类别 帮助(&H)",
        "商品类别：商品类别是对商品的分类，类别可以逐级细分。类别决定其商品是否为库存商品"
        "（销售时是否减少库存、记录销货成本），以及库存商品的成本按移动加权平均法还是按标准成本计算"
        "。",
        itemTypeUses, copied, "商品类别", "SELECT * FROM ItemType\nORDER BY TypeName" };

} // namespace

const core::TypeTreeKind &itemTypeKind()
{
    return itemTypes;
}

} // namespace inventory
