#pragma once
#include "core/DocumentListWindow.h"

#include <optional>

namespace ui {
class DbTree;
}

namespace payables {

// The vendor list (frmVendors, "供应商"): the vendor types as a tree left of the grid, where a
// click shows the vendors of that type and of every type below it; new and edit through the
// vendor editor the registry offers; delete refused while an invoice, a cheque or another
// document names the vendor, else taking its balance and contacts along in one transaction;
// filter (currency and suspended, as conditions of the list's query), find, two orders, print,
// and the jumps to the vendor's invoices and cheques. It is the vendor picker of the program: the
// documents' vendor buttons open it unfiltered through core::OpenAndLocate. Closing frees it.
class TfrmVendors : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmVendors(const store::DatabasePtr &db, QWidget *parent = nullptr);

    store::Table *tblVendor;
    store::Table *tblVBalance;
    store::Table *tblVendorType;
    store::Table *DBISAMTable2; // the name-to-key step of the tree's filter
    ui::DbTree *DBTreeView1;
    QAction *mnuInvoices = nullptr;
    QAction *mnuCheques = nullptr;

    // The vendor of the current row; nothing on an empty list.
    std::optional<qint64> currentVendor() const;

    void DBTreeView1Click();
    // The tree's branch of type `key` as the list's filter (the filter mark stays as it is).
    void showTypeBranch(qint64 key);
    void mnuInvoicesClick();
    void mnuChequesClick();
};

} // namespace payables
