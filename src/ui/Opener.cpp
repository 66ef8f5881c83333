#include "ui/Opener.h"

#include <QApplication>
#include <QHideEvent>
#include <QTimer>

namespace ui {

void Opener::remember(const QWidget *self)
{
    if (QWidget *active = QApplication::activeWindow(); active && active != self)
        opener_ = active;
}

void Opener::hiding(const QWidget *self, const QHideEvent *event)
{
    // The window the user was in: this one, or none once the hide has taken the activation.
    const QWidget *active = QApplication::activeWindow();
    const bool wasActive = !active || active == self;
    // Minimising hides spontaneously; the opener is not to jump forward then.
    if (event->spontaneous() || !wasActive || !opener_ || !opener_->isVisible()
        || opener_->isMinimized()) {
        return;
    }
    // Once the hide has run its course, so that the system's own pick of a window does not
    // follow it.
    QTimer::singleShot(0, opener_, [opener = opener_] {
        if (opener->isVisible() && !QApplication::activeModalWidget()) {
            opener->raise();
            opener->activateWindow();
        }
    });
}

} // namespace ui
