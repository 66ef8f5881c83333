#pragma once

class QEvent;

namespace ui {

// A focus-out event of a control the user left for another control of the same window, rather
// than the focus going to an error box, a menu or another window for a while: the moments a
// control's leave step is to run.
bool leftForAnotherControl(const QEvent *focusOut);

} // namespace ui
