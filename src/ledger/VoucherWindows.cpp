/*
 * Ties the voucher list window and the voucher editor to the core registry, and removes the same
 * entries again. The registry is given functions, not windows, so the company database is asked
 * for at each opening instead of at registration.
 */
#include "ledger/VoucherWindows.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "ledger/JVForm.h"
#include "ledger/JVPosting.h"
#include "ledger/JVsForm.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

namespace ledger {

void openVoucherEditor(const store::DatabasePtr &db, qint64 jvId)
{
    ui::Hourglass hourglass;
    if (!TfrmJV::showVoucher(db, jvId))
        throw ui::UserError(QStringLiteral("凭证未找到...\r可能已经被删除."));
}

void registerVoucherWindows(CompanyDatabase company)
{
    core::Registry &registry = core::registry();
    registry.registerWindow(
        QStringLiteral("frmJVs"), [company]() -> QWidget * { return new TfrmJVs(company()); });
    const auto open = [company](qint64 id) { openVoucherEditor(company(), id); };
    registry.registerDocumentOpener(manualSource(), manualType(), open);
    registry.registerDocumentOpener(manualSource(), reversalType(), open);
}

void registerVoucherWindows(core::ModuleContext &context)
{
    // The lambda keeps a bare pointer to the context, so the entries must be unregistered before
    // the context is destroyed.
    registerVoucherWindows([ctx = &context] { return ctx->company(); });
}

void unregisterVoucherWindows()
{
    core::Registry &registry = core::registry();
    registry.unregisterWindow(u"frmJVs");
    registry.unregisterDocumentOpener(manualSource(), manualType());
    registry.unregisterDocumentOpener(manualSource(), reversalType());
}

} // namespace ledger
