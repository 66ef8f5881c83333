#include "sales/SalesModule.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/CusTypesTreeForm.h"
#include "sales/CustomerEditor.h"
#include "ui/Errors.h"

#include <memory>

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
    // A window made under the editor's name starts a new customer.
    context.registerWindow(QStringLiteral("frmCustomer"), [ctx]() -> QWidget * {
        auto editor = std::make_unique<TfrmCustomer>(*ctx, ctx->company());
        if (!editor->NewRecord())
            throw ui::Abort();
        return editor.release();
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
