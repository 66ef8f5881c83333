#pragma once
#include "report/Report.h"
#include "sales/CustomersFilterForm.h"
#include "sales/CustomersFindForm.h"
#include "sales/CustomersForm.h"
#include "sales/CustomersReport.h"

namespace retail {

// The buyer list (frmBuyers, "顾客"): the customer list on the buyer tables, with the buyer type
// tree beside the grid, no returns column, the delete refused while any table names the buyer
// (retail invoices first), and the jumps to the buyer's retail invoices ("ARInvoicesPOS") and
// retail receipts ("ARPaymentsPOS"). The retail editors open it as their buyer picker.
class TfrmBuyers : public sales::TfrmCustomers
{
    Q_OBJECT
public:
    explicit TfrmBuyers(const store::DatabasePtr &db, QWidget *parent = nullptr);
};

// The buyer list's filter (frmBuyersFilter, "顾客 筛选"): salesman, buyer type, currency and the
// suspended group.
class TfrmBuyersFilter : public sales::TfrmCustomersFilter
{
    Q_OBJECT
public:
    TfrmBuyersFilter(
        const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent = nullptr);
    std::optional<qint64> SelectedBuyerTypeID() const { return SelectedCustomerTypeID(); }
};

// The buyer list's find (frmBuyersFind, "查询顾客"): editBuyer and cboBuyer.
class TfrmBuyersFind : public sales::TfrmCustomersFind
{
    Q_OBJECT
public:
    TfrmBuyersFind(
        const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent = nullptr);
};

// TrptBuyers: the printed customer list over Buyer (title "客户" as the customer list has it).
class TrptBuyers : public sales::TrptCustomers
{
public:
    TrptBuyers(const store::DatabasePtr &db, const sales::CustomerReportCriteria &criteria);
};

} // namespace retail
