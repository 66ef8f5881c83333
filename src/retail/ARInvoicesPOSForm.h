#pragma once
#include "sales/ARInvoicesFilterForm.h"
#include "sales/ARInvoicesFindForm.h"
#include "sales/ARInvoicesForm.h"
#include "sales/ARInvoicesReport.h"

namespace core {
class ModuleContext;
}

namespace retail {

// The retail invoice list's words and tables.
const sales::InvoiceListWindows &retailInvoiceListWindows();

// The retail invoice list "零售单据": the sales invoice list on ARInvPOS and ARInvDetPOS with the
// buyer. Edit opens the retail editor with its taxes computed; "顾客(&B)" opens the buyer's editor;
// the posting and invoice printing are the retail module's dialogs, opened by name.
class TfrmARInvoicesPOS : public sales::TfrmARInvoices
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesPOS(store::DatabasePtr db, QWidget *parent = nullptr);
    store::Table *tblARInvPOS;
};

// "零售单据 筛选": buyer ("顾客:"), currency ("金额:") and posted ("过帐").
class TfrmARInvoicesPOSFilter : public sales::TfrmARInvoicesFilter
{
    Q_OBJECT
public:
    TfrmARInvoicesPOSFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
    qint64 SelectedBuyerID() const { return SelectedCustomerID(); }
    void SetBuyerID(qint64 buyerId) { SetCustomerID(buyerId); }
};

// "零售单据 查询": the buyer (editBuyer, cboBuyer) and the invoice number.
class TfrmARInvoicesPOSFind : public sales::TfrmARInvoicesFind
{
    Q_OBJECT
public:
    TfrmARInvoicesPOSFind(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
};

// The printed retail invoice list ("零售单据", "零售单据〖未收〗").
class TrptARInvoicesPOS : public sales::TrptARInvoices
{
public:
    TrptARInvoicesPOS(const store::DatabasePtr &db, const sales::InvoiceListView &view,
        QDate today = QDate::currentDate());
};

// Registers the retail invoice list (frmARInvoicesPOS), the editor (frmARInvoicePOS) and the
// editor's opener by the stock word "零售".
void registerRetailInvoiceWindows(core::ModuleContext &context);

} // namespace retail
