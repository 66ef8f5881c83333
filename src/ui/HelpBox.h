#pragma once
#include "ui/Dialog.h"

#include <QSize>
#include <QString>

class QLabel;
class QPushButton;

namespace ui {

// The help window of a module window: a caption, one text and OK, under the form name the window
// is known by ("frmJVsHelp"), so it is found in the forms registry and scripted like any dialog.
class HelpBox : public Dialog
{
    Q_OBJECT
public:
    HelpBox(const QString &name, const QString &caption, const QString &text,
        QWidget *parent = nullptr);

    QLabel *lblHelp;
    QPushButton *btnOK;

    // Makes the box and shows it modally (ui::exec).
    static void show(
        const QString &name, const QString &caption, const QString &text, int helpContext = 0);
};

} // namespace ui
