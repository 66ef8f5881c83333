#include "ui/Form.h"

#include "ui/FormRegistry.h"

#include <QApplication>
#include <QHideEvent>

namespace ui {

Form::Form(const QString &name, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , FormBehaviour(this)
{
    setObjectName(formRegistry().uniqueName(name));
    formRegistry().add(this);
}

void Form::rememberOpener()
{
    if (QWidget *active = QApplication::activeWindow(); active && active != this)
        opener_ = active;
}

void Form::showModeless()
{
    rememberOpener();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void Form::showEvent(QShowEvent *event)
{
    scaleOnFirstShow();
    QWidget::showEvent(event);
}

// A window that closes while it has the focus would leave the window manager to hand it on, and
// it hands it to the main window: the list that opened an editor would lie behind with no key
// reaching it.
void Form::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The platform may already have taken the activation from the hidden window: only another
    // window that holds it keeps it.
    const QWidget *active = QApplication::activeWindow();
    if (event->spontaneous() || (active && active != this))
        return;
    QWidget *opener = opener_;
    if (!opener || !opener->isVisible() || opener->isMinimized())
        return;
    opener->raise();
    opener->activateWindow();
}

} // namespace ui
