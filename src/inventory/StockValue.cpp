/*
 * Values stock rows and turns the wizard's choices into a report's selection. No state is kept
 * between calls. A row's cost comes from valuationUnitCost and its value from stockValue, while
 * offersWarehouse and offersItemType decide which choices valueSelection lets through.
 */
#include "inventory/StockValue.h"

#include "core/RoundOff.h"

#include <cmath>
#include <stdexcept>

namespace inventory {

Money valuationUnitCost(std::optional<int> costingMethod, std::optional<Money> standardCost,
    std::optional<Money> wgtAvgCost)
{
    // An empty costingMethod compares unequal to 2, so such a row takes the average cost.
    const std::optional<Money> &cost
        = costingMethod == standardCostingMethod ? standardCost : wgtAvgCost;
    return cost.value_or(Money());
}

Money stockValue(double quantity, Money unitCost)
{
    if (!std::isfinite(quantity))
        throw std::overflow_error("Invalid floating point operation");
    // Half cents move away from zero: 2.5 at 0.25 is 0.625 and becomes 0.63, and -2.5 gives -0.63.
    return Money::fromDouble(
        core::roundCents(static_cast<long double>(quantity) * unitCost.toLongDouble()));
}

QString valueReportTitle(ValueReportKind kind)
{
    switch (kind) {
    case ValueReportKind::ByItem:
        return QStringLiteral("存货价值依据商品");
    case ValueReportKind::ByItemWhse:
        return QStringLiteral("存货价值依据商品/仓库门市");
    case ValueReportKind::ByType:
        return QStringLiteral("存货价值依据类别");
    case ValueReportKind::ByTypeItem:
        return QStringLiteral("存货价值依据类别/商品");
    case ValueReportKind::ByTypeItemWhse:
        return QStringLiteral("存货价值依据类别/商品/仓库门市");
    }
    return QString();
}

bool offersWarehouse(ValueReportKind kind)
{
    return kind == ValueReportKind::ByItem || kind == ValueReportKind::ByType
        || kind == ValueReportKind::ByTypeItem;
}

bool offersItemType(ValueReportKind kind)
{
    return kind == ValueReportKind::ByItem || kind == ValueReportKind::ByItemWhse;
}

ValueSelection valueSelection(
    ValueReportKind kind, const ValueChoice &warehouse, const ValueChoice &itemType)
{
    ValueSelection s;
    // Tests that a key is present, not its value, so key 0 still filters.
    if (offersWarehouse(kind) && warehouse.id) {
        s.label = QStringLiteral("仓库门市: ") + warehouse.name;
        s.where = QStringLiteral("WHERE (WarehouseID = :WarehouseID)");
        s.params.insert(QStringLiteral("WarehouseID"), *warehouse.id);
    }
    if (offersItemType(kind) && itemType.id) {
        // A filled WHERE means the warehouse was taken above, which happens together with a type
        // only for ByItem; the type then extends the clause with AND instead of starting a second
        // WHERE.
        if (!s.where.isEmpty()) {
            s.label += QStringLiteral("     类别: ") + itemType.name;
            s.where += QStringLiteral(" AND (ItemTypeID = :ItemTypeID)");
        } else {
            s.label = QStringLiteral("类别: ") + itemType.name;
            s.where = QStringLiteral("WHERE (ItemTypeID = :ItemTypeID)");
        }
        s.params.insert(QStringLiteral("ItemTypeID"), *itemType.id);
    }
    return s;
}

} // namespace inventory
