#pragma once
#include <QString>
#include <QStringView>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

class QWidget;

namespace store {
class Error;
}

// The steps every command that opens a module window is made of, shared by the main window's
// menu commands and the commands modules run on their own windows (the account list opened at an
// account, the totals and history of an account): find the window by its form name or make it
// through core::registry(), put its filter back, bring it back from the task bar, rerun its
// FormShow when it is showing already, and bring it to the front; a window no module offers gets
// the not-yet-available box. The rights check comes first and is the caller's
// (ModuleContext::checkSecurity).
namespace core {

// The open window named `formName` (any letter case) in the forms registry, or nullptr.
QWidget *findWindow(QStringView formName);
// The open window, else one made by the factory registered under `formName` (named after it
// and entered in the forms registry). nullptr when no module registered that name.
QWidget *findOrCreateWindow(QStringView formName);
// A new window made by the registered factory, named and entered in the forms registry;
// nullptr when none is registered.
QWidget *createWindow(QStringView formName);
// Whether a command for `formName` can open its window: it is registered or already open.
bool isWindowAvailable(QStringView formName);
// Whether a window of a form is open under its own name or that of a later copy ("frmJV",
// "frmJV_1", ...), as several editors of one kind may be.
bool isFormOpen(QStringView formName);

// "该模块尚未提供": the tooltip of a command whose module is not built, and the box shown when
// such a command runs anyway.
QString notAvailableText();
// Shows that box; returns nullptr for the caller to return.
QWidget *notAvailable();

// Shows `window`, raised and activated.
void bringToFront(QWidget *window);
// Restores a minimised window, runs its FormShow (core::ListWindow) when it is visible already
// (a hidden window runs it by being shown), then brings it to the front.
void restoreAndShow(QWidget *window);

// Runs btnResetClick of the filter dialog `filterDialog` (core::FilterDialog) when it is open;
// a runtime error of the reset is ignored.
void resetFilterDialog(QStringView filterDialog);
// Checks or unchecks the mark entry (QAction) named `mark` of `window`, when it has one.
void setMark(QWidget *window, const char *mark, bool checked);
// The common reset of a list opened by a command: its filter dialog reset, `mnuFilter`
// unchecked and the filter of `dataset` (when given) switched off.
void resetListFilter(QWidget *window, QStringView filterDialog, const QString &dataset);

// `window` as the command interface `Interface`; a window that does not implement it is a fault
// of its module, thrown as std::logic_error naming the window and `what`.
template <class Interface> Interface &windowAs(QWidget *window, const char *what);

// Runs `f` and ignores the runtime errors a command lets pass when it reuses a window (a table
// that cannot be re-read, a query that cannot be reopened: the window shows its previous rows).
// Programming errors (std::logic_error: a missing implementation) and everything else go on to
// the error boundary.
template <class F> void ignoringErrors(F &&f);

namespace detail {
    [[noreturn]] void notImplemented(QWidget *window, const char *what);
    bool isIgnorableError(const std::exception_ptr &error);
} // namespace detail

template <class Interface> Interface &windowAs(QWidget *window, const char *what)
{
    auto *typed = dynamic_cast<Interface *>(window);
    if (!typed)
        detail::notImplemented(window, what);
    return *typed;
}

template <class F> void ignoringErrors(F &&f)
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        if (!detail::isIgnorableError(std::current_exception()))
            throw;
    }
}

// Shows an editor made for one document or record, or deletes it when preparing it failed:
// `prepare` threw, or answered false (no such document). Returns the shown editor, or nullptr.
// A ui::Form is shown modeless (its opener remembered), any other window plainly.
//   return core::showPrepared(new TfrmJV(db), [&](TfrmJV &f) { return f.openVoucher(id); });
template <class Editor, class Prepare> Editor *showPrepared(Editor *editor, Prepare prepare)
{
    std::unique_ptr<Editor> owned(editor);
    if constexpr (std::is_void_v<std::invoke_result_t<Prepare, Editor &>>)
        prepare(*owned);
    else if (!prepare(*owned))
        return nullptr;
    if constexpr (requires { owned->showModeless(); })
        owned->showModeless();
    else
        owned->show();
    return owned.release();
}

} // namespace core
