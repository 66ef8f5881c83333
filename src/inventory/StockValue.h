#pragma once
#include "base/Money.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// How the stock value reports value the quantity on hand, and what the report wizard's choices
// make of each report's selection. Widget-free, so the rules are tested without a window.
namespace inventory {

// The item type's costing method that values stock at the item's standard cost; every other
// method (and an item without a type, or whose type is gone) uses the weighted average cost.
constexpr int standardCostingMethod = 2;

// The unit cost a stock row is valued at: `standardCost` when `costingMethod` is the standard
// method, else `wgtAvgCost`. A missing cost (a stock row whose item is gone) counts as 0.
Money valuationUnitCost(std::optional<int> costingMethod, std::optional<Money> standardCost,
    std::optional<Money> wgtAvgCost);

// `quantity` times `unitCost`, rounded half away from zero to cents by the program's rounding
// rule (RoundOff of the product times 100, divided by 100). Throws std::overflow_error when the
// value does not fit in an amount or the quantity is not a finite number.
Money stockValue(double quantity, Money unitCost);

// The five stock value reports, in the order the wizard lists them.
enum class ValueReportKind { ByItem, ByItemWhse, ByType, ByTypeItem, ByTypeItemWhse };
constexpr int valueReportCount = 5;

// The wizard's entry for the report, which is also the report's title.
QString valueReportTitle(ValueReportKind kind);
// Whether the wizard offers a warehouse or an item type for the report.
bool offersWarehouse(ValueReportKind kind);
bool offersItemType(ValueReportKind kind);

// One choice of a wizard box: the key (nothing when the box is empty; 0 is a real key) and the
// name it shows.
struct ValueChoice
{
    std::optional<qint64> id;
    QString name;
};

// What the choices make of a report: the selection label printed beside its title, the WHERE
// line of its query (":WarehouseID" and ":ItemTypeID" parameters, never pasted keys) and the
// values of those parameters. A choice the report does not offer is ignored.
struct ValueSelection
{
    QString label;
    QString where;
    QVariantMap params;
};
ValueSelection valueSelection(
    ValueReportKind kind, const ValueChoice &warehouse, const ValueChoice &itemType);

} // namespace inventory
