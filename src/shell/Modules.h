#pragma once

namespace shell {

// Offers every module's windows and document openers to the menu commands
// and the histories (core::registry()). Called once at start-up, before the
// main window builds its menus; a command whose module registers nothing
// stays disabled.
void registerModules();

} // namespace shell
