#include "shell/Modules.h"

#include "shell/ImportForm.h"

namespace shell {

void registerModules()
{
    registerImportWindow();
}

} // namespace shell
