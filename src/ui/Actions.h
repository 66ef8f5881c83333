#pragma once
#include "ui/Errors.h"

#include <QAction>
#include <QKeySequence>
#include <QString>
#include <QWidget>

namespace ui {

// A form's command: an action owned by the form, named `name` so that tests and the main
// window's commands find it (findChild<QAction *>("mnuFilter")), captioned `text`, running
// `handler` inside the error boundary, and added to `container` (a menu, tool bar or pop-up
// widget) when one is given:
//   ui::addCommand(mnuFile, "mnuPrint", "打印(&P)...", this, &TfrmGLAccounts::mnuPrintClick);
template <class Receiver, class C>
QAction *addCommand(QWidget *container, const QString &name, const QString &text,
    Receiver *receiver, void (C::*handler)(), const QKeySequence &shortcut = {})
{
    auto *action = new QAction(text, receiver);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connectHandler(action, &QAction::triggered, receiver, handler);
    if (container)
        container->addAction(action);
    return action;
}

} // namespace ui
