#include "inventory/InventoryMasters.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "ledger/MasterForms.h"

namespace inventory {

namespace {

    using ledger::ControlKind;
    using ledger::MasterColumn;
    using ledger::MasterControl;
    using ledger::MasterKind;
    using ledger::MasterRule;
    using ledger::MasterUse;
    using ledger::RuleKind;

    constexpr MasterControl warehouseControls[] = {
        { ControlKind::Text, "WarehouseName", "仓库门市名称:", "editWarehouseName", 0 },
    };
    constexpr MasterRule warehouseRules[] = {
        { RuleKind::Required, "WarehouseName", "字段 '仓库门市名称' 必须输入数值" },
    };
    // Every column that names a warehouse, and stock still counted in it: deleting it would
    // leave documents and history pointing at nothing, or drop a quantity the books still hold.
    constexpr MasterUse warehouseUses[] = {
        { "IHist", "WarehouseID", "该仓库门市的历史纪录已存在" },
        { "IReceipt", "WarehouseID", "该仓库门市的入库单已存在" },
        { "IAdjust", "WarehouseID", "该仓库门市的库存调整已存在" },
        { "UnIReceipt", "WarehouseID", "该仓库门市的进货退货单已存在" },
        { "ARInv", "WarehouseID", "该仓库门市的销售单据已存在" },
        { "ARInvPAY", "WarehouseID", "该仓库门市的现款销售单据已存在" },
        { "ARInvPOS", "WarehouseID", "该仓库门市的零售单据已存在" },
        { "ARInvPOSPAY", "WarehouseID", "该仓库门市的POS单据已存在" },
        { "UnARInv", "WarehouseID", "该仓库门市的退货单据已存在" },
        { "UnARExInv", "WarehouseID", "该仓库门市的换货单据已存在" },
        // Float sums may leave a trace of a quantity that is really 0.
        { "IBalance", "WarehouseID", "该仓库门市的库存数量不为零", "abs(QtyOnHand) > 0.000001" },
    };
    // The warehouse's balance rows, all of them 0 by the guard above.
    constexpr MasterUse warehouseRows[] = {
        { "IBalance", "WarehouseID", "" },
    };
    constexpr MasterColumn warehouseColumns[] = {
        { "WarehouseName", "仓库门市名称", 200 },
    };
    constexpr MasterColumn warehouseReport[] = {
        { "WarehouseName", "名称", 300 },
    };

    const MasterKind warehouses { "Warehse", "WarehouseID", "WarehouseName", "WarehouseName1",
        "frmWarehouses", "frmWarehouse", "仓库门市", "Warehouses", "新仓库门市", "你想保存变化吗？",
        "确定(&O)", "查看(&V)", "仓库门市 帮助(&H)",
        "仓库门市：存放商品的任何地方，仓库、门市或分店，都可以作为一个仓库门市输入。",
        "仓库门市已经存在", "", "无法删除 '", 770, false, warehouseControls, warehouseRules,
        warehouseUses, warehouseColumns, nullptr, "仓库门市",
        "SELECT * FROM Warehse\nORDER BY WarehouseName", warehouseReport, warehouseRows };

    constexpr MasterControl adjustmentTypeControls[] = {
        { ControlKind::Text, "AdjTypeDescription",
            "库存盘点单据类型名称:", "editAdjTypeDescription", 0 },
    };
    constexpr MasterRule adjustmentTypeRules[] = {
        { RuleKind::Required, "AdjTypeDescription", "字段 '库存盘点类型名称' 必须输入！" },
    };
    // The company's counts and those kept for distributor customers name the same types.
    constexpr MasterUse adjustmentTypeUses[] = {
        { "IAdjust", "AdjustmentTypeID", "该库存盘点类型的库存盘点已存在！" },
        { "CIAdjust", "AdjustmentTypeID", "该库存盘点类型的客户库存盘点已存在！" },
    };
    constexpr MasterColumn adjustmentTypeColumns[] = {
        { "AdjTypeDescription", "库存盘点单据类型名称", 260 },
    };

    // Listed in key order; printing and help do nothing.
    const MasterKind adjustmentTypes { "IAdjustType", "AdjustmentTypeID", "AdjTypeDescription", "",
        "frmInvAdjustmentTypes", "frmInvAdjustmentType", "库存盘点类型", "InvAdjustmentTypes",
        "新 库存调整类型", "你想保存变化吗？", "确定(&O)", "查看(&V)", "库存盘点类型 帮助(&H)", "",
        "库存盘点类型已经存在", "", "无法删除 '", 0, false, adjustmentTypeControls,
        adjustmentTypeRules, adjustmentTypeUses, adjustmentTypeColumns, nullptr, "", "", {} };

    const MasterKind *const kinds[] = { &warehouses, &adjustmentTypes };

} // namespace

const ledger::MasterKind &warehouseKind()
{
    return warehouses;
}

const ledger::MasterKind &adjustmentTypeKind()
{
    return adjustmentTypes;
}

void registerMasterWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    for (const MasterKind *kind : kinds) {
        context.registerWindow(QLatin1String(kind->listName),
            [ctx, kind] { return new ledger::PlainMasterList(*kind, ctx->company()); });
    }
}

} // namespace inventory
