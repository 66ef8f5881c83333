#pragma once
#include "ui/Dialog.h"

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
    // `ok`: whether the box has an OK button (one without closes with Esc or its frame).
    HelpBox(const QString &name, const QString &caption, const QString &text,
        QWidget *parent = nullptr, bool ok = true);

    QLabel *lblHelp;
    QPushButton *btnOK = nullptr;

    // Makes the box and shows it modally (ui::exec).
    static void show(const QString &name, const QString &caption, const QString &text,
        int helpContext = 0, bool ok = true);
};

} // namespace ui
