#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace ui {

// An input error: the handler stops, the boundary shows `text` in the error box captioned with
// the application title, then puts the focus on `focus` (when given and still alive). The form
// stays open and keeps its state so the user can correct and try again.
class UserError : public std::exception
{
public:
    explicit UserError(QString text, QWidget *focus = nullptr);
    const QString &text() const { return text_; }
    QWidget *focusWidget() const { return focus_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    QPointer<QWidget> focus_;
    std::string utf8_;
};

// A silent stop: the handler ends and nothing is shown.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "ui::Abort"; }
};

// The error boundary. Call only inside a catch block: shows the exception in flight the way the
// program shows every error (UserError: its text and focus; Abort: nothing; any other
// std::exception, store errors included: its what() text). Never throws.
void reportCurrentException() noexcept;

// Runs `f` inside the boundary; true when it finished without an exception.
template <class F> bool guarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

namespace detail {
    template <class F, class R, class C, class... A> auto guardFunctor(F f, R (C::*)(A...) const)
    {
        return [f = std::move(f)](A... args) { guarded([&] { f(std::forward<A>(args)...); }); };
    }
    template <class F, class R, class C, class... A> auto guardFunctor(F f, R (C::*)(A...))
    {
        return [f = std::move(f)](
                   A... args) mutable { guarded([&] { f(std::forward<A>(args)...); }); };
    }
} // namespace detail

// Wraps a lambda (with a fixed parameter list) so that it runs inside the boundary; for
// QObject::connect, QTimer::singleShot and the like.
template <class F> auto guardedSlot(F f)
{
    return detail::guardFunctor(std::move(f), &F::operator());
}

// Connects a signal to a form's handler through the boundary:
//   ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmX::btnOKClick);
// The handler may take fewer arguments than the signal carries, as with QObject::connect.
template <class Sender, class Signal, class Receiver, class R, class C, class... A>
QMetaObject::Connection connectHandler(
    const Sender *sender, Signal signal, Receiver *receiver, R (C::*handler)(A...))
{
    static_assert(std::is_base_of_v<C, Receiver>, "the handler must be a method of the receiver");
    return QObject::connect(sender, signal, receiver, [receiver, handler](A... args) {
        guarded([&] { (static_cast<C *>(receiver)->*handler)(std::forward<A>(args)...); });
    });
}

// The same for a lambda; `context` ends the connection when it is destroyed.
template <class Sender, class Signal, class F>
QMetaObject::Connection connectHandler(
    const Sender *sender, Signal signal, const QObject *context, F f)
{
    return QObject::connect(sender, signal, context, guardedSlot(std::move(f)));
}

// Connects the leave check of an edit box (its editingFinished) through the boundary. The error
// box of a refused text takes the focus from the edit box, which finishes its editing once more;
// while the check (and its box) runs, that second finish is ignored, so one refusal shows one box.
template <class Edit, class F>
QMetaObject::Connection connectLeaveCheck(Edit *edit, const QObject *context, F f)
{
    auto running = std::make_shared<bool>(false);
    return QObject::connect(
        edit, &Edit::editingFinished, context, [f = std::move(f), running]() mutable {
            if (*running)
                return;
            *running = true;
            guarded(f);
            *running = false;
        });
}

// The same for a form's handler.
template <class Edit, class Receiver, class R, class C>
QMetaObject::Connection connectLeaveCheck(Edit *edit, Receiver *receiver, R (C::*handler)())
{
    static_assert(std::is_base_of_v<C, Receiver>, "the handler must be a method of the receiver");
    return connectLeaveCheck(
        edit, receiver, [receiver, handler] { (static_cast<C *>(receiver)->*handler)(); });
}

} // namespace ui
