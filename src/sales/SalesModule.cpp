#include "sales/SalesModule.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/CusTypesTreeForm.h"
#include "sales/CustomersForm.h"
#include "sales/SalesmenForm.h"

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
    context.registerWindow(QStringLiteral("frmCustomers"), [ctx] {
        auto *list = new TfrmCustomers(ctx->company());
        list->setContext(ctx);
        return list;
    });
    context.registerWindow(QStringLiteral("frmSalesmen"), [ctx] {
        auto *list = new TfrmSalesmen(ctx->company());
        list->setContext(ctx);
        return list;
    });
}

core::ModuleContext &moduleContext()
{
    if (core::ModuleContext *context = installed())
        return *context;
    static core::ModuleContext sessionOnly;
    return sessionOnly;
}

} // namespace sales
