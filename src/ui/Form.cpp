#include "ui/Form.h"

#include "ui/FormRegistry.h"

namespace ui {

Form::Form(const QString &name, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , FormBehaviour(this)
{
    setObjectName(formRegistry().uniqueName(name));
    formRegistry().add(this);
}

void Form::showModeless()
{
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

} // namespace ui
