#pragma once
#include <QList>
#include <QSize>

class QString;
class QTableView;
class QWidget;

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

// The width a window needs for the window manager to show `title` whole in its title bar: the
// title in a bold application font plus the title bar's icon and buttons.
int captionWidth(const QString &title);

// Widens `window` (and its minimum width) to captionWidth() of its title when it is narrower.
void fitCaption(QWidget *window);

// Widens `window` to show its menu bar and tool bars whole when it is narrower than they need
// (a list of one narrow column under three buttons). Never narrows it.
void fitBars(QWidget *window);

} // namespace ui
