#pragma once
#include <functional>

class QWidget;

namespace ui {
class DbGrid;
}

namespace ledger {

// The keys the statement editor's grids and those of its properties window share.

// Enter: the open cell is stored into its field, then the next column, else the first column of
// the next row, else `append` after the last row.
void enterInStmtGrid(ui::DbGrid *grid, const std::function<void()> &append);
// Leaving a grid puts it on the first column of its row (unless the focus went to a cell editor
// of its own).
void leaveStmtGrid(ui::DbGrid *grid);
// Whether `target` is `grid` or inside it (its cell editors).
bool inStmtGrid(const ui::DbGrid *grid, const QWidget *target);

} // namespace ledger
