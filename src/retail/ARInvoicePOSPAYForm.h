#pragma once
#include "sales/CashSaleEditor.h"

namespace retail {

// The point-of-sale cash ticket editor (POS单据): a shop sale to a buyer paid on the spot into
// one of the company's banks; the cash-sale editor given the tickets' family (ARInvPOSPAY,
// ARInvDetPOSPAY, the counter ARInvCtlPOSPAY, the buyer).
class TfrmARInvoicePOSPAY : public sales::CashSaleEditor
{
    Q_OBJECT
public:
    explicit TfrmARInvoicePOSPAY(store::DatabasePtr db, QWidget *parent = nullptr);

    // nullptr when there is no ticket `id` (nothing is shown then).
    static TfrmARInvoicePOSPAY *showTicket(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);
};

// The tickets' words for the editor.
sales::CashSaleFamily arInvoicePOSPAYFamily();

// Registers the editor under "frmARInvoicePOSPAY" (a new ticket) and as the opener of a ticket
// from the ledger history ("POS"/"单据") and the stock history ("POS").
void registerCashTicketEditor(core::ModuleContext &context);

} // namespace retail
