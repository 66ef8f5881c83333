#pragma once
#include <QtGlobal>

namespace inventory {

// What the item list asks of the stock totals (frmInvTotals) and stock history (frmInvHistory)
// windows when it drills down to one item: reset their filter dialog, show only that item's
// rows with their filter mark ticked, and re-read. The windows implement it next to their base.
class ItemDrillWindow
{
public:
    virtual ~ItemDrillWindow() = default;
    virtual void showItemOnly(qint64 itemId) = 0;
};

} // namespace inventory

namespace inventory {

// A list the item find dialog puts on the item found (the item list, the stock totals).
class ItemLocatingWindow
{
public:
    virtual ~ItemLocatingWindow() = default;
    // False when the list has no row of the item (it may be filtered out).
    virtual bool locateItem(qint64 itemId) = 0;
};

} // namespace inventory
