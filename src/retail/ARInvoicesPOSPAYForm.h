#pragma once
#include "sales/CashSaleList.h"

namespace core {
class ModuleContext;
}

namespace retail {

// The cash ticket list "POS单据": the cash-sale list given the tickets' words (the buyer in
// place of the customer).
class TfrmARInvoicesPOSPAY : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesPOSPAY(store::DatabasePtr db, QWidget *parent = nullptr);

    store::Table *tblARInvPOS;
};

// "零售单据 筛选": a buyer, a currency and whether posted.
class TfrmARInvoicesPOSPAYFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    TfrmARInvoicesPOSPAYFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboBuyer;
    QComboBox *cboCurrency;
};

// "零售单据 查询": a buyer and a number.
class TfrmARInvoicesPOSPAYFind : public sales::CashSaleFind
{
    Q_OBJECT
public:
    TfrmARInvoicesPOSPAYFind(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
};

// The printed ticket list: "零售单据" (or "POS单据〖未收〗"), the buyer first.
class TrptARInvoicesPOSPAY : public sales::CashSaleListReport
{
public:
    TrptARInvoicesPOSPAY(const store::DatabasePtr &db, const sales::InvoiceListView &view,
        QDate today = QDate::currentDate());
};

// "POS单据 登帐": the cash-ticket posting; printed, unposted tickets whose buyer exists.
class TfrmARInvoicesPOSPAYPost : public core::PostingDialog
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesPOSPAYPost(store::DatabasePtr db, QWidget *parent = nullptr);
};

// The tickets' words for the list.
const sales::CashSaleListWords &cashTicketListWords();

// The cash tickets' windows: the list under "frmARInvoicesPOSPAY", the editor, the posting dialog
// and the openers of a ticket by its posting words.
void registerCashTicketWindows(core::ModuleContext &context);

} // namespace retail
