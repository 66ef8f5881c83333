#pragma once
#include "ui/FormBehaviour.h"
#include "ui/Opener.h"

#include <QString>
#include <QWidget>

namespace ui {

// A modeless top-level window: the base of list windows and edit forms. It enters the forms
// registry under `name` (the second copy of a form under name_1, and so on) and is a window
// even when given a parent.
class Form : public QWidget, public FormBehaviour
{
    Q_OBJECT
public:
    explicit Form(const QString &name, QWidget *parent = nullptr);

    // Shows the window, brought back from the task bar when minimised, and raises it. The window
    // that was active then (the list that opened an editor, say) is its opener: closing this
    // window while it is active gives the opener the activation and its focus back, rather than
    // leaving the user in the main window.
    void showModeless();
    // Takes the active window, when it is another, as the one to give the activation back to;
    // for the openers that show the window themselves.
    void rememberOpener();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Opener opener_;
};

} // namespace ui
