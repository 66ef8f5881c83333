/*
 * Judges a focus-out event by its reason; callers must pass a real QFocusEvent.
 */
#include "ui/Focus.h"

#include <QFocusEvent>

namespace ui {

bool leftForAnotherControl(const QEvent *focusOut)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(focusOut)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace ui
