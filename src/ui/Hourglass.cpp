/*
 * Counts the living guards, so nested ones leave Qt's stack of override cursors alone: the first
 * pushes one cursor, the last pops it.
 */
#include "ui/Hourglass.h"

#include <QApplication>
#include <QCursor>

namespace ui {

namespace {
    int guards = 0;
}

Hourglass::Hourglass()
{
    if (guards++ == 0)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

Hourglass::~Hourglass()
{
    if (--guards == 0)
        QApplication::restoreOverrideCursor();
}

int Hourglass::depth()
{
    return guards;
}

} // namespace ui
