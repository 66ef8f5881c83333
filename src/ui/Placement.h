#pragma once
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where top-level windows open. Geometries are a window's client area (QWidget::geometry());
// `frame` is what the window manager adds around it (title bar and borders), so that the whole
// window, frame included, stays on the screen.
namespace ui {

// `client` moved, and shrunk only when it is larger than the work area allows, so that the
// window with its frame lies inside `workArea`.
QRect fitInside(const QRect &client, const QRect &workArea, const QMargins &frame);

// A window of `size` in the middle of `workArea`, frame included, shrunk when it does not fit.
QRect centredIn(const QSize &size, const QRect &workArea, const QMargins &frame);

// Gives `window` (not shown yet, or shown) the client geometry `client` inside the frame
// `frame` (a window's position is its frame's corner).
void placeWindow(QWidget *window, const QRect &client, const QMargins &frame);

// A window of `size` beside the window whose frame is `anchorFrame`: to its right, top edges
// level, when it fits there; else to its left; else where it overlaps least, kept inside the
// work area.
QRect besideWindow(
    const QRect &anchorFrame, const QSize &size, const QRect &workArea, const QMargins &frame);

// The frame around `window`: measured once it is shown by a window manager that draws one, else
// the frame another shown window has, else the frame of an ordinary desktop window at the screen
// scale.
QMargins windowFrame(const QWidget *window);

// The available area (without task bars) of the screen `window` is on, else of the primary
// screen; empty without a screen.
QRect workAreaOf(const QWidget *window);

} // namespace ui
