#pragma once
#include "core/PostingDialog.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace core {
class DocumentListWindow;
}
namespace report {
class Report;
}
namespace ui {
class Dialog;
}

namespace sales {

struct InvoiceListView;

// What the invoice list, its filter, find, printed list and receipts window vary between the
// invoice families that share them (the sales invoice, the retail invoice): tables, the party
// and its words, captions, and the other modules' windows they open by name. Component names
// follow the tables ("tbl" + table, "cbo"/"edit" + the party's table).
struct InvoiceListWindows
{
    QString formName; // "frmARInvoices"
    QString caption; // "销售单据": the list, the printed list and the help's first word
    QString table; // "ARInv"
    QString keyField; // "ARInvoiceID"
    QString lineTable; // "ARInvDet"
    QString partyTable; // "Customer"
    QString partyKey; // "CustomerID"
    QString partyNo; // "CustomerNo"
    QString partyName; // "CustomerName"
    QString partyNoCaption; // "客户编号"
    QString partyNameCaption; // "客户名称"
    QString periodCaption; // "期间"
    QString printedShown; // "是;否": how the grid shows Printed
    QString deleteMark; // "?": closes the delete question
    QString editorName; // "frmARInvoice"
    QString openerSource, openerType; // the editor's opener by posting words: "销售", "单据"
    QString helpMenuText, helpCaption, helpText; // no text: the help entry does nothing
    // The party command: "客户(&C)" / pop-up "客户" (mnuCustomer, popCustomer).
    QString partyCommandText, partyPopupText;
    QString partyRight, partyDescription; // "Customers", "客户"
    QString partyListName, partyFilterName; // the party list opened at the party ("frmCustomers")
    QString partyEditorOpener; // set: the party's editor opened by this posting word instead
    QString filterName, filterCaption; // "frmARInvoicesFilter", "销售单据 筛选"
    QString partyLabel; // "客户:" in the filter and find dialogs
    QString findName, findCaption; // "frmARInvoicesFind", "销售单据 查询"
    QString partyNumberWord; // "客户编号": "<word> '<typed>' 未找到"
    QString paymentsName; // "frmARInvoicePayments"
    QString paymentsCaption; // "收款结帐": followed by the invoice number
    QString paymentTable, appliedTable; // "ARPmt", "ARInvPmt"
    QString postName, printName, setupName; // "frmARInvoicesPost", "frmARInvoicesPrint", ...
    std::vector<core::PostingLock> postingLocks;
    // The family's own filter and find dialog classes and printed list; none: the sales ones in
    // the family's words.
    std::function<ui::Dialog *(core::DocumentListWindow &list)> makeFilterDialog, makeFindDialog;
    std::function<std::unique_ptr<report::Report>(
        const store::DatabasePtr &db, const InvoiceListView &view)>
        makeReport;
};

// The sales invoice's.
const InvoiceListWindows &salesInvoiceListWindows();

} // namespace sales
