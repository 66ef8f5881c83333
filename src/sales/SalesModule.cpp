#include "sales/SalesModule.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/CusTypesTreeForm.h"

namespace sales {

namespace {

    core::ModuleContext *&installed()
    {
        static core::ModuleContext *context = nullptr;
        return context;
    }

} // namespace

void registerModule(core::ModuleContext &context)
{
    installed() = &context;
    core::ModuleContext *ctx = &context;
    context.registry().registerWindow(
        QStringLiteral("frmCusTypesTree"), [ctx] { return new TfrmCusTypesTree(ctx->company()); });
}

void unregisterModule()
{
    core::registry().unregisterWindow(u"frmCusTypesTree");
    installed() = nullptr;
}

core::ModuleContext &moduleContext()
{
    if (core::ModuleContext *context = installed())
        return *context;
    static core::ModuleContext sessionOnly;
    return sessionOnly;
}

} // namespace sales
