#include "ui/Form.h"

#include "ui/FormRegistry.h"

#include <QApplication>
#include <QHideEvent>
#include <QTimer>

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

void Form::hideEvent(QHideEvent *event)
{
    // The window the user was in: this one, or none once the hide has taken the activation.
    const QWidget *active = QApplication::activeWindow();
    const bool wasActive = !active || active == this;
    QWidget::hideEvent(event);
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
