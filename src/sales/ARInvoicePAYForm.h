#pragma once
#include "sales/CashSaleEditor.h"

namespace sales {

// The cash-sale editor (现款销售单据): a sale to a customer paid on the spot into one of the
// company's banks, on the cash-sale editor given the cash sales' family (ARInvPAY, ARInvDetPAY,
// the counter ARInvCtlPAY, the customer).
class TfrmARInvoicePAY : public CashSaleEditor
{
    Q_OBJECT
public:
    explicit TfrmARInvoicePAY(store::DatabasePtr db, QWidget *parent = nullptr);

    // Made and shown modeless; the editor frees itself when closed. Throws store::Error when no
    // number can be had (nothing is shown then).
    static TfrmARInvoicePAY *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // nullptr when there is no cash sale `id` (nothing is shown then).
    static TfrmARInvoicePAY *showInvoice(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);
};

// The cash sales' words for the editor.
CashSaleFamily arInvoicePAYFamily();

// Registers the editor under "frmARInvoicePAY" (a new cash sale) and as the opener of a cash
// sale from the ledger history ("现款"/"单据") and the stock history ("现款销售").
void registerCashSaleEditor(core::ModuleContext &context);

} // namespace sales
