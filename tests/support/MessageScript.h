#pragma once
// The test side of the message and modal-dialog seams: a test queues the answers the code under
// test will need, in the order it will ask, and afterwards reads what was asked.
//
//   testsupport::MessageScript script;
//   script.answer(ui::Button::No);                       // the next question
//   script.dialog([](QDialog &d) { ...; d.accept(); });  // the next modal dialog
//   form.close();
//   EXPECT_EQ(script.lastMessage().text, "需要保存变化吗?");
//
// Boxes with a single button (information, warning, error) need no queued answer: they are
// logged and answered with that button. A question or dialog with nothing queued for it fails
// the test at once and is answered with Cancel (or No) / rejected, so nothing ever waits.
// Answers still queued when the script ends fail the test too.
//
// Header-only, so every test program that links velmora_ui can use it as it stands.
#include "ui/Messages.h"

#include <QDialog>
#include <QString>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <variant>
#include <vector>

namespace testsupport {

// One thing the code under test asked: a message box or a modal dialog.
struct Asked
{
    bool isDialog = false;
    ui::MessageRequest message; // with every default filled in
    ui::Button answer = ui::Button::None;
    QString dialogClass; // the dialog's C++ class
    QString dialogName; // its object name
    QString dialogTitle;
    int dialogResult = 0;
};

class MessageScript final : public ui::Prompter
{
public:
    using DialogAction = std::function<void(QDialog &)>;

    MessageScript()
        : previous_(ui::setPrompter(this))
    { }
    ~MessageScript() override
    {
        ui::setPrompter(previous_);
        EXPECT_TRUE(queue_.empty()) << queue_.size() << " scripted answer(s) never asked for";
    }
    MessageScript(const MessageScript &) = delete;
    MessageScript &operator=(const MessageScript &) = delete;

    // The answer to the next box with more than one button.
    MessageScript &answer(ui::Button button)
    {
        queue_.emplace_back(button);
        return *this;
    }
    // The next modal dialog: `act` works it like a user (fills boxes, clicks buttons). A dialog
    // that `act` leaves open is rejected afterwards.
    MessageScript &dialog(DialogAction act)
    {
        queue_.emplace_back(std::move(act));
        return *this;
    }
    // The next modal dialog closes at once with `result`.
    MessageScript &dialog(int result)
    {
        return dialog([result](QDialog &d) { d.done(result); });
    }
    // As dialog(act) for a dialog of class D; another class fails the test.
    template <class D> MessageScript &dialogOf(std::function<void(D &)> act)
    {
        return dialog([act = std::move(act)](QDialog &d) {
            auto *typed = dynamic_cast<D *>(&d);
            if (!typed) {
                ADD_FAILURE() << "the dialog shown is a " << d.metaObject()->className();
                return;
            }
            act(*typed);
        });
    }

    const std::vector<Asked> &asked() const { return log_; }
    std::vector<ui::MessageRequest> messages() const
    {
        std::vector<ui::MessageRequest> list;
        for (const Asked &a : log_) {
            if (!a.isDialog)
                list.push_back(a.message);
        }
        return list;
    }
    // The last message box; fails the test when none was shown.
    ui::MessageRequest lastMessage() const
    {
        const std::vector<ui::MessageRequest> list = messages();
        if (list.empty()) {
            ADD_FAILURE() << "no message box was shown";
            return {};
        }
        return list.back();
    }
    std::size_t pending() const { return queue_.size(); }
    void clearLog() { log_.clear(); }

    ui::Button message(const ui::MessageRequest &request) override
    {
        Asked entry;
        entry.message = request;
        entry.answer = reply(request);
        log_.push_back(entry);
        return entry.answer;
    }

    int exec(QDialog &dialog) override
    {
        const std::size_t at = log_.size();
        Asked entry;
        entry.isDialog = true;
        entry.dialogClass = QString::fromLatin1(dialog.metaObject()->className());
        entry.dialogName = dialog.objectName();
        entry.dialogTitle = dialog.windowTitle();
        log_.push_back(entry);

        DialogAction act;
        if (!queue_.empty() && std::holds_alternative<DialogAction>(queue_.front())) {
            act = std::get<DialogAction>(std::move(queue_.front()));
            queue_.pop_front();
        } else {
            ADD_FAILURE() << "unexpected modal dialog " << qPrintable(entry.dialogClass) << " '"
                          << qPrintable(entry.dialogTitle) << "'";
        }
        // What exec() does before its loop: a fresh result and the dialog on screen, so its
        // show handlers run as for a user.
        dialog.setResult(0);
        dialog.show();
        if (act)
            act(dialog);
        if (dialog.isVisible())
            dialog.done(QDialog::Rejected);
        log_[at].dialogResult = dialog.result();
        return dialog.result();
    }

private:
    ui::Button reply(const ui::MessageRequest &request)
    {
        const auto buttons = request.buttons;
        if (buttons == ui::Buttons(ui::Button::Ok) || buttons == ui::Buttons(ui::Button::Cancel)
            || buttons == ui::Buttons(ui::Button::Yes)) {
            return static_cast<ui::Button>(buttons.toInt());
        }
        if (!queue_.empty() && std::holds_alternative<ui::Button>(queue_.front())) {
            const ui::Button button = std::get<ui::Button>(queue_.front());
            queue_.pop_front();
            EXPECT_TRUE(buttons.testFlag(button))
                << "scripted answer is not a button of '" << qPrintable(request.text) << "'";
            return button;
        }
        ADD_FAILURE() << "unexpected question '" << qPrintable(request.caption) << "': '"
                      << qPrintable(request.text) << "'";
        for (ui::Button safe : { ui::Button::Cancel, ui::Button::No, ui::Button::Abort }) {
            if (buttons.testFlag(safe))
                return safe;
        }
        return request.defaultButton;
    }

    ui::Prompter *previous_;
    std::deque<std::variant<ui::Button, DialogAction>> queue_;
    std::vector<Asked> log_;
};

} // namespace testsupport
