#pragma once
#include <QString>

#include <optional>

class QWidget;

namespace core {

class ModuleContext;

// A list another window opens at one of its records: the right checked first, the list's form
// name, its table and key field. A party list (customers, vendors, buyers) also names its filter
// dialog and is re-read and unfiltered before it is shown; the master lists (currencies,
// salesmen, types, taxes) are only found or made, shown and positioned.
struct ListAtRecord
{
    QString right; // "Customers"
    QString description; // "客户"
    QString formName; // "frmCustomers"
    QString dataset; // "tblCustomer"
    QString keyField; // "CustomerID"
    QString filterDialog; // "frmCustomersFilter"; empty: the list has none
    bool partyList = true; // false: the reduced steps of a master list
};

// Opens `list` positioned on `key`, in these steps:
//   1. the right, through the context's check; refused: nullptr, nothing opens;
//   2. under the hourglass:
//   3. the open window found by its form name and its table re-read (errors ignored), else a
//      new one made through the registry (a master list: found or made only);
//   4. a party list's filter dialog reset (errors ignored);
//   5. a party list's filter mark `mnuFilter` unchecked and its table's filter off;
//   6. restored from the task bar, its FormShow run when it was showing already, shown;
//   7. put on the row of `key`, else on its first row (no key: the first row).
// A form name no module registered shows the kit's not-yet-available box and returns nullptr.
// Returns the list.
QWidget *OpenAndLocate(
    const ModuleContext &context, const ListAtRecord &list, std::optional<qint64> key);

// The lists the document editors' buttons open at the document's salesman, bank or vendor.
ListAtRecord salesmenList(); // master list "Salesmen"/"员工", frmSalesmen on SalesmanID
ListAtRecord banksList(); // master list "Banks"/"银行", frmBanks on BankID
ListAtRecord vendorsList(); // party list "Vendors"/"供应商", frmVendors with frmVendorsFilter

} // namespace core
