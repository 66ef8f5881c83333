#include "ui/Placement.h"

#include "ui/Scaling.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

    // The margins between a shown window's frame and its client area; empty when it has none.
    QMargins measuredFrame(const QWidget *window)
    {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom());
    }

    // Moves the span [start, start + length) with its frame margins `before` and `after` into
    // [low, high), shrinking it only when it cannot fit whole. Returns the new start and length.
    std::pair<int, int> fitSpan(int start, int length, int before, int after, int low, int high)
    {
        length = std::max(0, std::min(length, high - low - before - after));
        if (start + length + after > high)
            start = high - after - length;
        if (start - before < low)
            start = low + before;
        return { start, length };
    }

} // namespace

QRect fitInside(const QRect &client, const QRect &workArea, const QMargins &frame)
{
    const auto [x, width] = fitSpan(client.x(), client.width(), frame.left(), frame.right(),
        workArea.left(), workArea.left() + workArea.width());
    const auto [y, height] = fitSpan(client.y(), client.height(), frame.top(), frame.bottom(),
        workArea.top(), workArea.top() + workArea.height());
    return QRect(x, y, width, height);
}

QRect centredIn(const QSize &size, const QRect &workArea, const QMargins &frame)
{
    const QSize whole(
        frame.left() + size.width() + frame.right(), frame.top() + size.height() + frame.bottom());
    const QPoint corner = workArea.topLeft()
        + QPoint((workArea.width() - whole.width()) / 2, (workArea.height() - whole.height()) / 2)
        + QPoint(frame.left(), frame.top());
    return fitInside(QRect(corner, size), workArea, frame);
}

void placeWindow(QWidget *window, const QRect &client, const QMargins &frame)
{
    window->resize(client.size());
    window->move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

QRect besideWindow(
    const QRect &anchorFrame, const QSize &size, const QRect &workArea, const QMargins &frame)
{
    const int top = anchorFrame.top() + frame.top();
    const int whole = frame.left() + size.width() + frame.right();
    const int roomRight = workArea.left() + workArea.width() - (anchorFrame.right() + 1);
    const int roomLeft = anchorFrame.left() - workArea.left();
    const QRect right(QPoint(anchorFrame.right() + 1 + frame.left(), top), size);
    const QRect left(QPoint(anchorFrame.left() - frame.right() - size.width(), top), size);
    if (whole <= roomRight)
        return fitInside(right, workArea, frame);
    if (whole <= roomLeft)
        return fitInside(left, workArea, frame);
    // Neither side has the room: the roomier one, pushed back onto the screen over the anchor.
    return fitInside(roomRight >= roomLeft ? right : left, workArea, frame);
}

QMargins windowFrame(const QWidget *window)
{
    if (window && window->isVisible()) {
        const QMargins own = measuredFrame(window);
        if (!own.isNull())
            return own;
    }
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->windowType() == Qt::Popup
            || other->windowType() == Qt::ToolTip)
            continue;
        const QMargins margins = measuredFrame(other);
        if (!margins.isNull())
            return margins;
    }
    // A title bar and thin borders, as the usual desktops draw them.
    const int border = scaled(8);
    return QMargins(border, scaled(31), border, border);
}

QRect workAreaOf(const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace ui
