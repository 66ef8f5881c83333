/*
 * Sorts the exception in flight by its type and shows its text, keeping any failure of the box
 * inside.
 */
#include "ui/Errors.h"

#include "ui/Application.h"
#include "ui/Messages.h"

namespace ui {

// utf8_ is built from text_, so text_ must stay declared before it.
UserError::UserError(QString text, QWidget *focus)
    : text_(std::move(text))
    , focus_(focus)
    , utf8_(text_.toStdString())
{ }

namespace {
    void showError(const QString &text, QWidget *focus)
    {
        Messages::error(text);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
} // namespace

void reportCurrentException() noexcept
{
    try {
        try {
            // Rethrows the current exception; Abort and UserError must be caught before their base
            // std::exception.
            throw;
        } catch (const Abort &) {
        } catch (const UserError &e) {
            showError(e.text(), e.focusWidget());
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()), nullptr);
        } catch (...) {
            showError(QStringLiteral("发生未知错误。"), nullptr);
        }
    } catch (...) {
        // The error box itself failed; nothing sensible is left to show.
    }
}

} // namespace ui
