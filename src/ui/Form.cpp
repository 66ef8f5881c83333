/*
 * Registers a top-level window under a unique name and tells opener_ when it hides.
 */
#include "ui/Form.h"

#include "ui/FormRegistry.h"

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
    opener_.remember(this);
}

void Form::showModeless()
{
    // Must precede showing, since this window may become the active one afterwards and the opener
    // would be lost.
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
    opener_.hiding(this, event);
    QWidget::hideEvent(event);
}

} // namespace ui
