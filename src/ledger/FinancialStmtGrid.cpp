/*
 * Moves the current cell in the statement grids: Enter goes cell by cell and adds a row after the
 * last one, while losing focus to something outside the grid returns to the first column.
 */
#include "ledger/FinancialStmtGrid.h"

#include "ui/DbGrid.h"

#include <QApplication>

namespace ledger {

void enterInStmtGrid(ui::DbGrid *grid, const std::function<void()> &append)
{
    grid->commitCellEditor();
    const QModelIndex current = grid->currentIndex();
    QAbstractItemModel *model = grid->model();
    if (current.isValid() && current.column() + 1 < model->columnCount()) {
        grid->setCurrentIndex(model->index(current.row(), current.column() + 1));
        return;
    }
    // Without a current cell the row counts as -1, so the next is row 0, or a new row in an empty
    // grid.
    const int row = current.isValid() ? current.row() : -1;
    if (row + 1 < model->rowCount()) {
        grid->setCurrentIndex(model->index(row + 1, 0));
        return;
    }
    append();
}

void leaveStmtGrid(ui::DbGrid *grid)
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || current.column() == 0
        || inStmtGrid(grid, QApplication::focusWidget()))
        return;
    grid->setCurrentIndex(grid->model()->index(current.row(), 0));
}

bool inStmtGrid(const ui::DbGrid *grid, const QWidget *target)
{
    return target && (target == grid || grid->isAncestorOf(target));
}

} // namespace ledger
