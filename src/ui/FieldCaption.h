#pragma once
#include <QString>

class QWidget;

namespace store {
class InvalidValue;
}

namespace ui {

// The caption the user reads beside a data-aware box, without its colon and accelerator: the
// box's "fieldCaption" property when a form sets one, else the label whose buddy it is, else its
// label in a form layout, else the label just before it in its grid or row. Empty when the box
// has none.
QString fieldCaption(const QWidget *box);

// Says the store's refusal of a typed value again in the user's words: a UserError naming
// `caption` instead of the field's stored name, focusing `focus`. Without a caption the store's
// own error is thrown again.
[[noreturn]] void rethrowWithCaption(
    const store::InvalidValue &error, const QString &caption, QWidget *focus = nullptr);

} // namespace ui
