/*
 * Describes customer receipts in one record, built on the first call: the tables from
 * customerReceipts(), the texts, the tables to lock, and functions that open or create the
 * family's own windows. Code holding the record can reach the editor, dialogs, report and posting
 * window without naming their classes. Building it only stores these functions; no window or
 * report is created until one of them is called. Later calls return the same constant object.
 */
#include "sales/ReceiptFamily.h"

#include "sales/ARPaymentForm.h"
#include "sales/ARPaymentsFilterForm.h"
#include "sales/ARPaymentsFindForm.h"
#include "sales/ARPaymentsPostForm.h"
#include "sales/ARPaymentsReport.h"

namespace sales {

const ReceiptFamily &customerReceiptFamily()
{
    static const ReceiptFamily family = [] {
        ReceiptFamily f;
        f.tables = customerReceipts();

        f.partyNumberField = QStringLiteral("CustomerNo");
        f.partyNameField = QStringLiteral("CustomerName");
        f.partyNameIndex = QStringLiteral("CustomerName1");
        f.partyWord = QStringLiteral("客户");
        f.partyNumberWord = QStringLiteral("客户编号");
        f.partyLockedText = QStringLiteral("客户不能更改除非先删除单据");
        f.partyLockedKeyText
            = QStringLiteral("Customer cannot be changed unless invoices are removed first");
        // The names in partyList repeat those of customerWindows(), and dataset repeats the
        // tblCustomer member of TfrmCustomers. The compiler does not compare the strings, so a
        // rename has to be made in each place.
        f.partyList.right = QStringLiteral("Customers");
        f.partyList.description = QStringLiteral("客户");
        f.partyList.formName = QStringLiteral("frmCustomers");
        f.partyList.dataset = QStringLiteral("tblCustomer");
        f.partyList.keyField = QStringLiteral("CustomerID");
        f.partyList.filterDialog = QStringLiteral("frmCustomersFilter");

        f.editorName = QStringLiteral("frmARPayment");
        f.caption = QStringLiteral("销售收款单");
        f.newCaption = QStringLiteral("新销售收款单");
        f.partyLabel = QStringLiteral("客户：");
        f.dateCaption = QStringLiteral("销售收款单日期");
        f.yearNotTwoDigits = QStringLiteral("月份不合法...\r输入年度必须输入2位数");
        f.bankCurrencyText = QStringLiteral("对同一客户必须用统一货币银行");
        // The space at the end belongs to the text: it keeps a value appended to it apart from the
        // words, as in writeOffQuestion below.
        f.amountQuestion = QStringLiteral("销售收款单金额是 ");
        f.accountNotFound = QStringLiteral("销帐科目未找到...");
        f.discountNotSettling = QStringLiteral("折扣必须在客户付清全部单据后才能执行...");
        f.writeOffQuestion = QStringLiteral("你要注销剩余金额 ");
        f.paymentColumn = QStringLiteral("本次收款金额");
        f.notFoundText = QStringLiteral("销售收款单未找到...\r可能已经被删除.");

        // customerWindows() holds the same name in paymentsList for the customer list's jump to
        // the receipts, so the two have to stay equal.
        f.listName = QStringLiteral("frmARPayments");
        f.listCaption = QStringLiteral("收款单");
        f.helpContext = 230;
        f.partyNoCaption = QStringLiteral("客户编号");
        f.partyNameCaption = QStringLiteral("客户名称");
        f.periodCaption = QStringLiteral("月份");
        f.reconciledShown = false;
        f.partyCommand = QStringLiteral("mnuCustomer");
        f.partyPopup = QStringLiteral("popCustomer");
        f.partyRight = QStringLiteral("Customers");
        f.partyDescription = QStringLiteral("客户");
        f.partyEditorOpener = QStringLiteral("Customer");
        f.helpMenuText = QStringLiteral("收款单 帮助(&H)");
        f.helpCaption = QStringLiteral("收款冲帐 帮助");
        f.helpText = QStringLiteral(
            "收款冲帐：只要您销售商品或并收到了钱结了帐，您就可以填写收款结帐记录了。");

        f.filterName = QStringLiteral("frmARPaymentsFilter");
        f.filterCaption = QStringLiteral("收款结帐 筛选");
        f.filterPartyLabel = QStringLiteral("客户:");
        f.findName = QStringLiteral("frmARPaymentsFind");
        f.findCaption = QStringLiteral("销售收款单 查询");
        f.findNumberWord = QStringLiteral("收款结帐");
        f.findPartyOnlyText = QStringLiteral("收款结帐为找到对于 ");

        f.postName = QStringLiteral("frmARPaymentsPost");
        f.postCaption = QStringLiteral("销售收款单 登帐");
        // QString::arg puts the count in place of %1; without the marker the number would be left
        // out and Qt would log a warning.
        f.countText = QStringLiteral("%1 张销售收款单登帐");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '销售收款单' 窗体");
        f.refusedHeading = QStringLiteral("下列销售收款单没有登帐:");
        // The invoices are locked last, so that an invoice printing in another copy makes the
        // posting wait instead of failing halfway.
        f.locks = { { QStringLiteral("JVCtl"), QStringLiteral("无法独占打开凭证控制表.") },
            { QStringLiteral("ARPmt"),
                QStringLiteral("无法锁定收款单表... 该表正在被另一任务更新.") },
            { QStringLiteral("CBalance"),
                QStringLiteral("无法锁定客户结算表... 该表正在被另一任务更新.") },
            { QStringLiteral("ARInv"),
                QStringLiteral("无法锁定销售单据表... 该表正在被另一任务更新.") } };

        f.showNew = [](const store::DatabasePtr &db, const core::ModuleContext *context) {
            TfrmARPayment::showNew(db, context);
        };
        f.showDocument
            = [](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context) {
                  TfrmARPayment::showPayment(db, id, context);
              };
        // The dialog gets the list's own database and a pointer to the list, so the list has to
        // exist when this is called.
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARPaymentsFilter(list.database(), &list);
        };
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARPaymentsFind(list.database(), &list);
        };
        // The report takes an InvoiceListView, as makeReport of the invoice list does, so a change
        // to that type touches both printed lists.
        f.makeReport = [](const store::DatabasePtr &db,
                           const InvoiceListView &view) -> std::unique_ptr<report::Report> {
            return std::make_unique<TrptARPayments>(db, view);
        };
        // Ownership passes to the caller, and the dialog is freed with the returned pointer; the
        // filter and find functions above return plain pointers instead.
        f.makePostDialog
            = [](const store::DatabasePtr &db) -> std::unique_ptr<core::PostingDialog> {
            return std::make_unique<TfrmARPaymentsPost>(db);
        };
        return f;
    }();
    return family;
}

} // namespace sales
