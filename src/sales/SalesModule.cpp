#include "sales/SalesModule.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/ARInvoicesForm.h"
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
    context.keep(core::Registration([] { installed() = nullptr; }));
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmCusTypesTree"), [ctx] { return new TfrmCusTypesTree(ctx->company()); });
    registerInvoiceListWindows(context);
}

core::ModuleContext &moduleContext()
{
    if (core::ModuleContext *context = installed())
        return *context;
    static core::ModuleContext sessionOnly;
    return sessionOnly;
}

} // namespace sales
