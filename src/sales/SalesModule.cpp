#include "sales/SalesModule.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/CusTypesTreeForm.h"

namespace sales {

void registerModule(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmCusTypesTree"), [ctx] { return new TfrmCusTypesTree(ctx->company()); });
}

} // namespace sales
