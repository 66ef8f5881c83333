#pragma once
#include "core/DocumentListWindow.h"
#include "core/PartyReferences.h"

#include <optional>

namespace ui {
class DbTree;
}

namespace sales {

struct PartyWindows;

// What keeps a customer: every table naming its CustomerID, jobs first; the balance and the
// contacts go with it.
const core::PartyReferences &customerReferences();

// "不能删除 '1001: 甲'..." and the reason on a line of its own: "任务已存在" for a job, else
// "该客户的单据已经存在!".
QString customerRefusalText(const QString &number, const QString &name, const QString &table);
// The same refusal in the words of `family`.
QString partyRefusalText(
    const PartyWindows &family, const QString &number, const QString &name, const QString &table);

// The customer list (frmCustomers, "客户"): the customer types as a tree left of the grid, where a
// click shows the customers of that type and of every type below it; new and edit through the
// customer editor the registry offers; delete refused while anything names the customer, else
// taking its balance and contacts along in one transaction; filter, find, two orders, print, and
// the jumps to the customer's invoices and receipts. The customer pickers of the documents open
// it unfiltered and locate their customer (locateKey). Closing frees it.
class TfrmCustomers : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmCustomers(const store::DatabasePtr &db, QWidget *parent = nullptr);
    // The list of another party family sharing the customer's (the buyers); `family` outlives it.
    TfrmCustomers(
        const PartyWindows &family, const store::DatabasePtr &db, QWidget *parent = nullptr);

    store::Table *tblCustomer;
    store::Table *tblCBalance;
    store::Table *tblUnARInv;
    store::Table *tblCusType;
    store::Table *DBISAMTable2; // the name-to-key step of the tree's filter
    ui::DbTree *DBTreeView1;
    QAction *mnuInvoices = nullptr;
    QAction *mnuPayments = nullptr;

    // The customer of the current row; nothing on an empty list.
    std::optional<qint64> currentCustomer() const;

    void DBTreeView1Click();
    // The tree's branch of type `key` as the list's filter (the filter mark stays as it is).
    void showTypeBranch(qint64 key);
    void mnuInvoicesClick();
    void mnuPaymentsClick();

private:
    const PartyWindows &party_;
};

} // namespace sales
