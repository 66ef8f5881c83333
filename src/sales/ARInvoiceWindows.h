#pragma once
#include "store/Database.h"

#include <QtGlobal>

namespace core {
class ModuleContext;
}

namespace sales {

// Shows the sales invoice `id` in a new editor; a user error when there is no such invoice.
void openInvoiceEditor(const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context);

// The sales invoice editor for the rest of the program: the window frmARInvoice (a new invoice,
// for the list's New) and the opener of an invoice by key under the words the ledger history
// ("销售", "单据") and the stock history ("销售") mark its rows with.
void registerARInvoiceWindows(core::ModuleContext &context);

} // namespace sales
