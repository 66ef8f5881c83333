/*
 * Sounds the warning through a replaceable callable, or through the system beep when none is
 * installed.
 */
#include "ui/Beep.h"

#include <QApplication>

namespace ui {

namespace {

    Beeper &installed()
    {
        static Beeper beeper;
        return beeper;
    }

} // namespace

void beep()
{
    if (const Beeper &beeper = installed())
        beeper();
    else
        QApplication::beep();
}

Beeper setBeeper(Beeper beeper)
{
    // Moved out first, so the caller can put it back later.
    Beeper previous = std::move(installed());
    installed() = std::move(beeper);
    return previous;
}

} // namespace ui
