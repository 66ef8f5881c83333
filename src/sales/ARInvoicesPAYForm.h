#pragma once
#include "sales/CashSaleList.h"

namespace core {
class ModuleContext;
}

namespace sales {

// The cash-sale list "现款销售单据": every cash sale of the company, newest first (or by number),
// with the commands to write, open, delete, filter, find, print and post them, the customer, and
// the customer's telephone and e-mail. Closing it offers the posting when printed cash sales
// wait; it is then hidden and reused.
class TfrmARInvoicesPAY : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmARInvoicesPAY(store::DatabasePtr db, QWidget *parent = nullptr);

    store::Table *tblARInvPAY;
};

// "现款销售单据 筛选": a customer, a currency and whether posted.
class TfrmARInvoicesPAYFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    TfrmARInvoicesPAYFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboCustomer;
    QComboBox *cboCurrency;
};

// "现款销售单据 查询": a customer and a number.
class TfrmARInvoicesPAYFind : public CashSaleFind
{
    Q_OBJECT
public:
    TfrmARInvoicesPAYFind(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);
};

// The printed cash-sale list.
class TrptARInvoicesPAY : public CashSaleListReport
{
public:
    TrptARInvoicesPAY(const store::DatabasePtr &db, const InvoiceListView &view,
        QDate today = QDate::currentDate());
};

// The cash sales' windows: the list under "frmARInvoicesPAY" (which enables the main menu's
// command), the editor, the posting dialog, and the openers of a cash sale by its posting words.
void registerCashSaleWindows(core::ModuleContext &context);

} // namespace sales
