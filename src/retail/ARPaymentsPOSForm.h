#pragma once
#include "sales/ARPaymentsFilterForm.h"
#include "sales/ARPaymentsFindForm.h"
#include "sales/ARPaymentsForm.h"
#include "sales/ARPaymentsReport.h"

namespace retail {

// The retail receipt list "零售收款单": the receipt list on ARPmtPOS with the buyer's number and
// name, the "调整" column and the main menu's "调整(&R)" shown, "客户(&C)" opening the buyer
// editor (right "Buyers"), and a help entry that does nothing. New and Edit open
// TfrmARPaymentPOS; the post command and closing offer TfrmARPaymentsPOSPost.
class TfrmARPaymentsPOS : public sales::TfrmARPayments
{
    Q_OBJECT
public:
    explicit TfrmARPaymentsPOS(store::DatabasePtr db, QWidget *parent = nullptr);

    store::Table *tblARPmtPOS;
    ui::DataSource *dsARPmtPOS;
};

// "零售收款单 筛选": a currency, a buyer ("(BuyerID = 3)") and whether posted.
class TfrmARPaymentsPOSFilter : public sales::TfrmARPaymentsFilter
{
    Q_OBJECT
public:
    TfrmARPaymentsPOSFilter(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboBuyer;
    qint64 SelectedBuyerID() const { return SelectedCustomerID(); }
    void SetBuyerID(qint64 buyerId) { SetCustomerID(buyerId); }
};

// "零售收款单 查询": a buyer (editBuyer, cboBuyer) and a receipt number.
class TfrmARPaymentsPOSFind : public sales::TfrmARPaymentsFind
{
    Q_OBJECT
public:
    TfrmARPaymentsPOSFind(
        store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editBuyer;
    QComboBox *cboBuyer;
};

// The printed list "零售收款单" ("零售收款单〖未付〗" for the outstanding view).
class TrptARPaymentsPOS : public sales::TrptARPayments
{
public:
    TrptARPaymentsPOS(const store::DatabasePtr &db, const sales::InvoiceListView &view);

    store::Table *tblARPmtPOS;
};

// The list under "frmARPaymentsPOS" (which enables the main menu's "ARPaymentsPOS" command, the
// buyer list's "收款结帐(&P)"), the editor, its history opener and the posting dialog.
void registerRetailReceiptWindows(core::ModuleContext &context);

} // namespace retail
