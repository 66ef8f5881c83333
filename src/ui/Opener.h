#pragma once
#include <QPointer>
#include <QWidget>

class QHideEvent;

namespace ui {

// The window that was active when a window was shown (the list that opened an editor or a
// preview, say): when that window is hidden while the user is in it, the opener gets the
// activation and its focus back, rather than the window manager handing them to the main window.
class Opener
{
public:
    // Takes the active window, when it is another than `self`, as the opener.
    void remember(const QWidget *self);
    // Call from `self`'s hideEvent, before passing the event on.
    void hiding(const QWidget *self, const QHideEvent *event);

private:
    QPointer<QWidget> opener_;
};

} // namespace ui
