/*
 * Turns sizes meant for a scale factor of 1 into sizes for the current screen, and works out how
 * wide windows must be for their grids, captions and bars. The two client-width functions read the
 * grid as it stands, so scaleGridColumns() has to run before them.
 */
#include "ui/Scaling.h"

#include "ui/Application.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

namespace ui {

namespace {
    QList<int> shownWidths(const QTableView *grid)
    {
        QList<int> widths;
        const QHeaderView *header = grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                widths.append(header->sectionSize(logical));
        }
        return widths;
    }
} // namespace

int scaled(int value)
{
    return qRound(value * screenScale());
}

QSize scaled(QSize size)
{
    return { scaled(size.width()), scaled(size.height()) };
}

QList<int> scaleGridColumns(QTableView *grid)
{
    // Works on the widths in force, so a second call scales again: at 1.5 a column of 80 becomes
    // 120, then 180.
    if (screenScale() != 1.0) {
        QHeaderView *header = grid->horizontalHeader();
        for (int logical = 0; logical < header->count(); ++logical) {
            if (!header->isSectionHidden(logical))
                header->resizeSection(logical, scaled(header->sectionSize(logical)));
        }
    }
    return shownWidths(grid);
}

int listClientWidth(const QTableView *grid)
{
    const QList<int> widths = shownWidths(grid);
    int sum = 0;
    for (int w : widths)
        sum += w;
    // Columns of 100, 50 and 80 at factor 1 give 230 + 2 + 20 = 252.
    return sum + int(widths.size()) - 1 + qRound(20 * screenScale());
}

int editorClientWidth(const QTableView *grid)
{
    const QList<int> widths = shownWidths(grid);
    int sum = 0;
    for (qsizetype i = 0; i + 1 < widths.size(); ++i)
        sum += widths[i];
    // Columns of 100, 50 and 80 at factor 1 give 3 + 16 + 15 + 150 = 184; the last column's 80 is
    // left out.
    return int(widths.size()) + qRound(16 * screenScale()) + 15 + sum;
}

int captionWidth(const QString &title)
{
    if (title.isEmpty())
        return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    // Icon, minimise, maximise and close buttons and the frame: about 120 pixels at 96 dpi.
    return QFontMetrics(font).horizontalAdvance(title) + scaled(120);
}

void fitCaption(QWidget *window)
{
    const int needed = captionWidth(window->windowTitle());
    if (window->width() >= needed && window->minimumWidth() >= needed)
        return;
    window->setMinimumWidth(needed);
    // A lower maximum, as a window of fixed width has, would contradict the new minimum.
    if (window->maximumWidth() < needed)
        window->setMaximumWidth(needed);
    if (window->width() < needed)
        window->resize(needed, window->height());
}

void fitBars(QWidget *window)
{
    int margins = 0;
    if (const QLayout *layout = window->layout()) {
        const QMargins m = layout->contentsMargins();
        margins = m.left() + m.right();
    }
    int needed = 0;
    for (QWidget *bar : window->findChildren<QWidget *>()) {
        // The search goes through all descendants, so bars belonging to a child dialog are passed
        // over. isHidden() rather than !isVisible() lets the bars of a window not yet shown count.
        if (bar->window() != window || bar->isHidden()
            || !(qobject_cast<QMenuBar *>(bar) || qobject_cast<QToolBar *>(bar)))
            continue;
        needed = std::max(needed, bar->sizeHint().width() + margins);
    }
    if (window->width() < needed)
        window->resize(needed, window->height());
}

} // namespace ui
