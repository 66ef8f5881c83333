#include "ui/Dialog.h"

#include "ui/FormRegistry.h"
#include "ui/Messages.h"
#include "ui/Scaling.h"

namespace ui {

Dialog::Dialog(const QString &name, QWidget *parent)
    : QDialog(parent)
    , FormBehaviour(this)
{
    setObjectName(formRegistry().uniqueName(name));
    formRegistry().add(this);
}

int Dialog::execute()
{
    return ui::exec(*this);
}

void Dialog::showEvent(QShowEvent *event)
{
    scaleOnFirstShow();
    // Callers caption some dialogs anew before each showing (the date picker).
    fitCaption(this);
    QDialog::showEvent(event);
}

} // namespace ui
