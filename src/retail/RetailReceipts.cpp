/*
 * Describes retail receipts to the shared receipt code in sales: one table set says where the data
 * lives, one family adds the windows' words, the table locks and the functions that make each
 * window. Both are built on first use and handed out by reference. The family takes its tables
 * from the same table set that the posting run uses, so the windows and the run without a dialog
 * work on the same rows.
 */
#include "retail/RetailReceipts.h"

#include "ledger/VoucherWriter.h"
#include "retail/ARPaymentPOSForm.h"
#include "retail/ARPaymentsPOSForm.h"
#include "retail/ARPaymentsPOSPostForm.h"
#include "sales/ReceiptFamily.h"
#include "sales/ReceiptPosting.h"

namespace retail {

namespace {

    // Reached only through the pointer stored in retailReceipts(). It sets the buyer and the
    // payment and leaves the other links as they came, which keeps a retail voucher apart from a
    // customer's.
    void buyerLinks(ledger::VoucherLinks &links, qint64 buyer, qint64 receipt)
    {
        links.buyerId = buyer;
        links.paymentId = receipt;
    }

} // namespace

const sales::ReceiptTables &retailReceipts()
{
    // The values are matched to the members of ReceiptTables by position, so their order must
    // follow that struct; two swapped names would still compile. "收款单 " ends in a blank because
    // the receipt number is put straight after it.
    static const sales::ReceiptTables tables { QStringLiteral("ARPmtPOS"),
        QStringLiteral("ARInvPmtPOS"), QStringLiteral("ARPmtCtlPOS"), QStringLiteral("Buyer"),
        QStringLiteral("BuyerID"), QStringLiteral("BBalance"), QStringLiteral("ARInvPOS"),
        QStringLiteral("ARInvoicePOSID"), QStringLiteral("销售"), QStringLiteral("收款"),
        QStringLiteral("收款单 "), QStringLiteral("零售收款单"), &buyerLinks,
        QStringLiteral("顾客") };
    return tables;
}

const sales::ReceiptFamily &retailReceiptFamily()
{
    // The lambda runs once, at the first call, and the finished family lives until the program
    // ends, so callers may keep the reference.
    static const sales::ReceiptFamily family = [] {
        sales::ReceiptFamily f;
        f.tables = retailReceipts();

        f.partyNumberField = QStringLiteral("BuyerNo");
        f.partyNameField = QStringLiteral("BuyerName");
        f.partyNameIndex = QStringLiteral("BuyerName1");
        f.partyWord = QStringLiteral("顾客");
        f.partyNumberWord = QStringLiteral("顾客编号");
        f.partyLockedText = QStringLiteral("顾客不能更改除非先删除单据");
        // A second wording of the refusal just above, so a change of meaning has to be made in
        // both.
        f.partyLockedKeyText
            = QStringLiteral("Buyer cannot be changed unless invoices are removed first");
        f.partyList.right = QStringLiteral("Buyers");
        f.partyList.description = QStringLiteral("顾客");
        f.partyList.formName = QStringLiteral("frmBuyers");
        f.partyList.dataset = QStringLiteral("tblBuyer");
        f.partyList.keyField = QStringLiteral("BuyerID");
        f.partyList.filterDialog = QStringLiteral("frmBuyersFilter");

        f.editorName = QStringLiteral("frmARPaymentPOS");
        f.caption = QStringLiteral("零售收款单");
        f.newCaption = QStringLiteral("新零售收款单");
        f.partyLabel = QStringLiteral("顾客：");
        f.dateCaption = QStringLiteral("收款单日期");
        f.yearNotTwoDigits = QStringLiteral("Period invalid...\rEnter year as 2 digits");
        f.bankCurrencyText = QStringLiteral("银行对同一顾客必须用统一货币");
        f.amountQuestion = QStringLiteral("收款单金额是 ");
        f.accountNotFound = QStringLiteral("科目未找到...");
        // The program's own word, kept as it always read.
        f.discountNotSettling = QStringLiteral("折扣必须在肤浅全部单据后才能执行...");
        f.writeOffQuestion = QStringLiteral("你要注销剩余 ");
        f.paymentColumn = QStringLiteral("本次冲款");
        f.notFoundText = QStringLiteral("零售收款单未找到...\r可能已经被删除.");
        f.offerPostedOnly = true;

        f.listName = QStringLiteral("frmARPaymentsPOS");
        f.listCaption = QStringLiteral("零售收款单");
        f.partyNoCaption = QStringLiteral("顾客编号");
        f.partyNameCaption = QStringLiteral("顾客名称");
        f.periodCaption = QStringLiteral("会计期间");
        f.reconciledShown = true;
        f.partyCommand = QStringLiteral("mnuBuyer");
        f.partyPopup = QStringLiteral("popBuyer");
        f.partyRight = QStringLiteral("Buyers");
        f.partyDescription = QStringLiteral("顾客");
        f.partyEditorOpener = QStringLiteral("Buyer");
        // The help entry is there and does nothing.
        f.helpMenuText = QStringLiteral("零售收款单 帮助(&H)");

        f.filterName = QStringLiteral("frmARPaymentsPOSFilter");
        f.filterCaption = QStringLiteral("零售收款单 筛选");
        f.filterPartyLabel = QStringLiteral("顾客:");
        f.findName = QStringLiteral("frmARPaymentsPOSFind");
        f.findCaption = QStringLiteral("零售收款单 查询");
        f.findNumberWord = QStringLiteral("零售收款单");
        f.findPartyOnlyText = QStringLiteral("零售收款单未找到属于 ");

        f.postName = QStringLiteral("frmARPaymentsPOSPost");
        f.postCaption = QStringLiteral("零售收款单 登帐");
        // The %1 must stay in the text, as the count goes there: 3 receipts read "3 张零售收款单登帐".
        f.countText = QStringLiteral("%1 张零售收款单登帐");
        f.editorOpenText = QStringLiteral("程序冲突...\r请关闭 '收款单' 窗体");
        f.refusedHeading = QStringLiteral("下列零售收款单没有登帐:");
        // The retail invoices last, as the customer receipts lock theirs: a retail invoice
        // printing or posting in another copy makes the run wait instead of failing halfway.
        f.locks = { { QStringLiteral("JVCtl"), QStringLiteral("无法独占打开凭证控制表.") },
            { QStringLiteral("ARPmtPOS"),
                QStringLiteral("无法锁定收款单表... 该表正在被另一任务更新.") },
            { QStringLiteral("BBalance"),
                QStringLiteral("无法锁定顾客结算表... 该表正在被另一任务更新.") },
            { QStringLiteral("ARInvPOS"),
                QStringLiteral("无法锁定单据表... 该表正在被另一任务更新.") } };

        f.showNew = [](const store::DatabasePtr &db, const core::ModuleContext *context) {
            TfrmARPaymentPOS::showNew(db, context);
        };
        f.showDocument
            = [](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context) {
                  TfrmARPaymentPOS::showPayment(db, id, context);
              };
        // Both dialog makers return a raw pointer and hand the list to the dialog, while the
        // report and the posting dialog further down pass to the caller as unique_ptr.
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARPaymentsPOSFilter(list.database(), &list);
        };
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARPaymentsPOSFind(list.database(), &list);
        };
        // The report is given the list's view as well as the database, so it can follow what the
        // list shows.
        f.makeReport = [](const store::DatabasePtr &db,
                           const sales::InvoiceListView &view) -> std::unique_ptr<report::Report> {
            return std::make_unique<TrptARPaymentsPOS>(db, view);
        };
        f.makePostDialog
            = [](const store::DatabasePtr &db) -> std::unique_ptr<core::PostingDialog> {
            return std::make_unique<TfrmARPaymentsPOSPost>(db);
        };
        return f;
    }();
    return family;
}

// Takes no lock itself and opens no window; the caller must hold the table locks before the call.
// The progress callback is passed on unchanged.
core::PostingResult postUnpostedRetailReceipts(
    store::Database &db, const core::PostingProgress &progress)
{
    return sales::postUnpostedReceipts(db, retailReceipts(), progress);
}

} // namespace retail
