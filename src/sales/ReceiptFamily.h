#pragma once
#include "core/OpenAndLocate.h"
#include "core/PostingDialog.h"
#include "sales/ReceiptPosting.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace core {
class DocumentListWindow;
class ModuleContext;
} // namespace core
namespace report {
class Report;
}
namespace ui {
class Dialog;
}

// What the receipt editor, its list, filter, find, printed list and posting dialog vary between
// the receipt families that share them (customer receipts, retail receipts): the tables and the
// posting's words (ReceiptTables), the party and its words, captions and texts, and the windows
// of other families they open by name. Component names follow the tables and the party
// ("tbl" + table, "edit"/"cbo"/"btn" + the party's table).
namespace sales {

struct InvoiceListView;

struct ReceiptFamily
{
    ReceiptTables tables;

    // The party, in the party table.
    QString partyNumberField; // "CustomerNo"
    QString partyNameField; // "CustomerName"
    QString partyNameIndex; // "CustomerName1": the party drop-down's order
    QString partyWord; // "客户": "字段 '客户' 必须输入数值"
    QString partyNumberWord; // "客户编号": "客户编号 '<typed>' 未找到"
    // Another party while the receipt has lines: typed by number / set by key.
    QString partyLockedText, partyLockedKeyText;
    core::ListAtRecord partyList; // the party list the editor's party button opens

    // The editor.
    QString editorName; // "frmARPayment"; later copies are frmARPayment_1, ...
    QString caption; // "销售收款单": followed by a space and the receipt's number
    QString newCaption; // "新销售收款单"
    QString partyLabel; // "客户："
    QString dateCaption; // the calendar's caption: "销售收款单日期"
    QString yearNotTwoDigits; // "月份不合法...\r输入年度必须输入2位数"
    QString bankCurrencyText; // "对同一客户必须用统一货币银行"
    QString amountQuestion; // "销售收款单金额是 ": followed by the lines' total and "\r正确吗?"
    QString accountNotFound; // "销帐科目未找到...": a line's write-off account not in the chart
    QString discountNotSettling; // "折扣必须在客户付清全部单据后才能执行..."
    QString writeOffQuestion; // "你要注销剩余金额 ": followed by the rest and "?"
    QString paymentColumn; // the line grid's column 3: "本次收款金额"
    QString notFoundText; // the history's opener finds no receipt
    bool offerPostedOnly = false; // the line's drop-down leaves the unposted invoices out

    // The list.
    QString listName; // "frmARPayments"
    QString listCaption; // "收款单": the views' captions and the printed list's title
    int helpContext = 0;
    QString partyNoCaption, partyNameCaption; // "客户编号", "客户名称"
    QString periodCaption; // "月份"
    bool reconciledShown = false; // the "调整" column and the main menu's "调整(&R)"
    QString partyCommand; // "mnuCustomer" (pop-up "popCustomer"): "客户(&C)" / "客户"
    QString partyPopup;
    QString partyRight, partyDescription; // "Customers", "客户"
    QString partyEditorOpener; // the party's editor by this posting word: "Customer"
    // No caption: the help entry is there and does nothing.
    QString helpMenuText, helpCaption, helpText;

    // The filter and find dialogs.
    QString filterName, filterCaption; // "frmARPaymentsFilter", "收款结帐 筛选"
    QString filterPartyLabel; // "客户:"
    QString findName, findCaption; // "frmARPaymentsFind", "销售收款单 查询"
    // "<word> '<number>' 未找到" and "<word> '<number>' 未找到对于 '<name>'".
    QString findNumberWord; // "收款结帐"
    // "<text>'<name>'": the party has no receipt in the list.
    QString findPartyOnlyText; // "收款结帐为找到对于 "

    // The posting dialog.
    QString postName, postCaption; // "frmARPaymentsPost", "销售收款单 登帐"
    QString countText; // "%1 张销售收款单登帐"
    QString editorOpenText; // "程序冲突...\r请关闭 '销售收款单' 窗体"
    QString refusedHeading; // "下列销售收款单没有登帐:"
    // JVCtl, the receipts, the balances and the invoices, in this order; the list's delete
    // takes the same.
    std::vector<core::PostingLock> locks;

    // The family's own window classes: its editor (a new receipt, a receipt by key), its filter
    // and find dialogs, its printed list and its posting dialog.
    std::function<void(const store::DatabasePtr &db, const core::ModuleContext *context)> showNew;
    std::function<void(const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)>
        showDocument;
    std::function<ui::Dialog *(core::DocumentListWindow &list)> makeFilterDialog, makeFindDialog;
    std::function<std::unique_ptr<report::Report>(
        const store::DatabasePtr &db, const InvoiceListView &view)>
        makeReport;
    std::function<std::unique_ptr<core::PostingDialog>(const store::DatabasePtr &db)>
        makePostDialog;
};

// The customer receipts: ARPmt, ARInvPmt, ARPmtCtl, Customer, CBalance, ARInv.
const ReceiptFamily &customerReceiptFamily();

} // namespace sales
