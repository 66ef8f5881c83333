#pragma once
#include <functional>

namespace ui {

// The short warning sound of a refused key (a search box that finds nothing). Every beep of the
// program goes through here, so a test can count them instead of hearing them.
void beep();

using Beeper = std::function<void()>;
// Installs `beeper` (empty: the system's sound) and returns the one it replaces.
Beeper setBeeper(Beeper beeper);

} // namespace ui
