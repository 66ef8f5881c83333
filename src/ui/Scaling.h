#pragma once
#include <QList>
#include <QSize>

class QTableView;

namespace ui {

// `value` times the screen scale factor, rounded.
int scaled(int value);
QSize scaled(QSize size);

// Multiplies the width of every shown column of `grid` by the screen scale factor (rounded) and
// returns the new widths in column order. Changes nothing when the factor is 1.
QList<int> scaleGridColumns(QTableView *grid);

// The client width of a list window over `grid`, its columns already scaled: the sum of the
// shown columns' widths, plus the number of columns minus one, plus 20 times the scale factor.
int listClientWidth(const QTableView *grid);

// The client width of a document editor over its line grid, columns already scaled: the number
// of columns, plus round(16 × scale) + 15, plus the widths of every shown column but the last.
int editorClientWidth(const QTableView *grid);

} // namespace ui
