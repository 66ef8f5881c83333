#pragma once
#include <memory>

namespace core {
class ModuleContext;
}

namespace shell {

// The context every module registers with: the session's open company, the main window's
// rights check and the pickers the modules offer one another. The program's entry keeps it for
// the whole run.
std::unique_ptr<core::ModuleContext> makeModuleContext();

// Offers every module's windows and document openers to the menu commands
// and the histories (core::registry()), each module through its
// registerModule(context). Called once at start-up, before the main
// window builds its menus; a command whose module registers nothing stays
// disabled. The registrations last as long as `context`.
void registerModules(core::ModuleContext &context);

} // namespace shell
