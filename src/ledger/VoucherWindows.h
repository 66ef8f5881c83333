#pragma once
#include "store/Database.h"

#include <functional>

namespace core {
class ModuleContext;
}

// Where the voucher windows meet the rest of the program.
namespace ledger {

// The database of the company open now; throws store::Error when none is.
using CompanyDatabase = std::function<store::DatabasePtr()>;

// Registers with core::registry():
//  - the window "frmJVs" (the voucher list, made on the company `company`
//    gives when the menu opens it);
//  - document openers for the ledger's own vouchers under the posting words
//    "总账"/"凭证" and "总账"/"凭证颠倒" (history rows of an automatic
//    reversal), which open the voucher editor on the JVID given.
void registerVoucherWindows(CompanyDatabase company);
// The same on the company of the module's context, which must outlive the registration.
void registerVoucherWindows(core::ModuleContext &context);
void unregisterVoucherWindows();

// Opens the voucher editor on `jvId`, modeless. Throws ui::UserError when
// the voucher is gone.
void openVoucherEditor(const store::DatabasePtr &db, qint64 jvId);

} // namespace ledger
