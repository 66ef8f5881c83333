#pragma once
#include "store/Database.h"

namespace core {
class ModuleContext;
}

// Where the voucher windows meet the rest of the program.
namespace ledger {

// Registers through the module's context, for as long as the context lives:
//  - the window "frmJVs" (the voucher list, made on the context's company
//    when the menu opens it);
//  - document openers for the ledger's own vouchers under the posting words
//    "总账"/"凭证" and "总账"/"凭证颠倒" (history rows of an automatic
//    reversal), which open the voucher editor on the JVID given.
void registerVoucherWindows(core::ModuleContext &context);

// Opens the voucher editor on `jvId`, modeless, with the module context of
// the window that opens it when it has one. Throws ui::UserError when the
// voucher is gone.
void openVoucherEditor(
    const store::DatabasePtr &db, qint64 jvId, const core::ModuleContext *context = nullptr);

} // namespace ledger
