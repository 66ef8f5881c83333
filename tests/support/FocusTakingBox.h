#pragma once
// A message seam that behaves like the real error box in one point the scripted answers leave
// out: a box that comes up takes the keyboard focus, so the widget holding it gets a focus-out
// (reason: another window became active) while the box is shown. Code that reacts to leaving a
// box must not take that focus-out for the user leaving it.
//
//   testsupport::FocusTakingBox box;
//   ...                                   // the code under test shows its messages
//   EXPECT_EQ(box.shown, QStringList { "..." });
//
// Header-only, like MessageScript.
#include "ui/Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QStringList>
#include <QWidget>

namespace testsupport {

class FocusTakingBox final : public ui::Prompter
{
public:
    FocusTakingBox()
        : previous_(ui::setPrompter(this))
    { }
    ~FocusTakingBox() override { ui::setPrompter(previous_); }
    FocusTakingBox(const FocusTakingBox &) = delete;
    FocusTakingBox &operator=(const FocusTakingBox &) = delete;

    ui::Button message(const ui::MessageRequest &request) override
    {
        shown.append(request.text);
        // A few boxes deep is already a fault; stop there rather than recurse without end.
        if (shown.size() <= 3) {
            if (QWidget *focus = QApplication::focusWidget()) {
                QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QCoreApplication::sendEvent(focus, &out);
            }
        }
        return ui::Button::Ok;
    }
    int exec(QDialog &dialog) override { return dialog.result(); }

    QStringList shown;

private:
    ui::Prompter *previous_;
};

} // namespace testsupport
