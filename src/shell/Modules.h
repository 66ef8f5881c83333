#pragma once

namespace core {
class ModuleContext;
}

namespace shell {

// The context every module registers with: the session's open company, the main window's
// rights check and the pickers the modules offer one another.
core::ModuleContext &moduleContext();

// Offers every module's windows and document openers to the menu commands
// and the histories (core::registry()), each module through its
// registerModule(moduleContext()). Called once at start-up, before the main
// window builds its menus; a command whose module registers nothing stays
// disabled.
void registerModules();

} // namespace shell
