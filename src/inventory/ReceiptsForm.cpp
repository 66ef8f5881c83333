/*
 * Builds the receipt and return lists from one shared description. A set of words gives each list
 * its tables and texts, receiptList turns them into a DocumentListFamily, and withWindows adds the
 * editor, dialogs, report and posting classes. The finished family goes to the DocumentListWindow
 * base, while ReceiptList keeps the words and gives typed access to the table and dialogs.
 */
#include "inventory/ReceiptsForm.h"

#include "inventory/ReceiptForm.h"
#include "inventory/ReceiptsFilterForm.h"
#include "inventory/ReceiptsFindForm.h"
#include "inventory/ReceiptsPostForm.h"
#include "inventory/ReceiptsReport.h"
#include "report/Report.h"
#include "store/Table.h"

namespace inventory {

namespace {

    // The values are positional and must follow the member order of ReceiptListWords; as most are
    // strings, two swapped ones would still compile.
    ReceiptListWords receiptListWords()
    {
        return { QStringLiteral("frmInvReceipts"), QStringLiteral("进货单"),
            QStringLiteral("IReceipt"), QStringLiteral("ReceiptID"), QStringLiteral("IRecDet"),
            QStringLiteral("入库单"), QStringLiteral("进货单 帮助(&H)"), true };
    }

    ReceiptListWords returnListWords()
    {
        return { QStringLiteral("frmUnInvReceipts"), QStringLiteral("进货退货单"),
            QStringLiteral("UnIReceipt"), QStringLiteral("UnReceiptID"),
            QStringLiteral("UnIRecDet"), QStringLiteral("进货退货单"),
            QStringLiteral("进货退货单 帮助(&H)"), false };
    }

    // Supplies the fields behind the Periodppyyyy, VendorName and WarehouseName columns, which are
    // calculated or looked up. The printed list adds the same ones through addReceiptListFields,
    // so both show equal values.
    void prepareReceipts(store::Table &receipts, core::DocumentListWindow &list)
    {
        addReceiptListFields(receipts, list.lookupTable(QStringLiteral("Vendor")),
            list.lookupTable(QStringLiteral("Warehse")));
    }

    // Serves both lists, as returns keep their number in ReceiptNo too, although their key field
    // is UnReceiptID.
    QString number(const store::Dataset &receipt)
    {
        return receipt.fieldByName(QStringLiteral("ReceiptNo"))->asString();
    }

    // What both lists share; the words, dialogs, editor and posting are each list's.
    core::DocumentListFamily receiptList(const ReceiptListWords &w)
    {
        core::DocumentListFamily f;
        f.formName = w.formName;
        f.caption = w.caption;
        f.table = w.table;
        f.tableName = QStringLiteral("tbl") + w.table;
        f.dataSourceName = QStringLiteral("ds") + w.table;
        f.keyField = w.keyField;
        f.lineTables = { w.lineTable };
        // The printed list sets the same index, so paper and screen agree in their order; change
        // both together.
        f.index = QStringLiteral("PeriodDateDESC");
        // The main menu's commands name the receipt table for both lists.
        f.tableAliases = { QStringLiteral("tblIReceipt") };
        f.prepareTable = &prepareReceipts;
        f.storedFieldsFilter = true;
        f.dateField = QStringLiteral("ReceiptDate");
        f.columns = {
            ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("月份"), 64)
                .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
            ui::GridColumn(QStringLiteral("ReceiptDate"), QStringLiteral("日期"), 96),
            ui::GridColumn(QStringLiteral("ReceiptNo"), QStringLiteral("编号"), 80),
            ui::GridColumn(QStringLiteral("PurchaseOrderNo"), QStringLiteral("订单号"), 80),
            ui::GridColumn(QStringLiteral("VendorName"), QStringLiteral("供应商"), 200),
            ui::GridColumn(QStringLiteral("WarehouseName"), QStringLiteral("仓库门市"), 120),
            ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 40)
                .withAlignment(Qt::AlignCenter),
        };
        f.toolBarPostAndPrint = true;
        f.helpMenuText = w.helpText;
        // The callers pass temporary words, and the lambdas below run long after those are
        // destroyed, so they hold their own copy of the document word.
        const QString word = w.documentWord;
        // For receipt 1005 the question reads 删除入库单 '1005'?
        f.deleteQuestion = [word](const store::Dataset &receipt) {
            return QStringLiteral("删除") + word + QStringLiteral(" '") + number(receipt)
                + QStringLiteral("'?");
        };
        f.postedRefusal = [word](const store::Dataset &receipt) {
            return QStringLiteral("无法删除") + word + QStringLiteral(" '") + number(receipt)
                + QStringLiteral("'...\r该单据已经登帐");
        };
        // These must agree with the names the dialogs pass to their base: frmInvReceipts gives
        // frmInvReceiptsFilter and frmInvReceiptsFind.
        f.filterDialogName = w.formName + QStringLiteral("Filter");
        f.findDialogName = w.formName + QStringLiteral("Find");
        f.postingLocks = receiptPostingLocks(w.table);
        return f;
    }

    // The windows of one of the two lists: its editor, dialogs, report and posting.
    template <class Editor, class Filter, class Find, class Report, class Post>
    core::DocumentListFamily withWindows(core::DocumentListFamily f)
    {
        // The template arguments alone decide which windows open, so Editor needs static showNew
        // and showReceipt functions with these parameters. The returned pointer is dropped because
        // the editor frees itself when closed.
        f.showNew = [](const store::DatabasePtr &db, const core::ModuleContext *context) {
            Editor::showNew(db, context);
        };
        f.showDocument
            = [](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context) {
                  Editor::showReceipt(db, id, context);
              };
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            // The list is passed twice, once as the list to be filtered and once as the parent
            // widget.
            return new Filter(list.database(), &list, &list);
        };
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            // The cast is unchecked. It holds because the families built here are given only to
            // TfrmInvReceipts and TfrmUnInvReceipts, both of which are a ReceiptList.
            return new Find(static_cast<ReceiptList *>(&list), &list);
        };
        // The report receives the filter text and state, not the list's table. It opens a table of
        // its own, so printing does not move the row the user stands on.
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            return std::make_unique<Report>(
                list.database(), list.filterText(), list.table()->filtered());
        };
        f.makePostDialog
            = [](const store::DatabasePtr &db) -> std::unique_ptr<core::PostingDialog> {
            return std::make_unique<Post>(db);
        };
        return f;
    }

    core::DocumentListFamily purchaseReceiptList()
    {
        // The help texts are set before withWindows, which takes the family by value and returns
        // the completed copy; a later change to f would be lost.
        core::DocumentListFamily f = receiptList(receiptListWords());
        f.helpCaption = QStringLiteral("进货单 帮助");
        f.helpText = QStringLiteral(
            "进货单：凡是采购或者临时调货的商品都需要填写进货单进相应的仓库或者门市，进货单的进价"
            "必须与商品资料中的进价相同，如果同一商品不同时期的进价不同，则必须在商品资料中分别输入"
            "该商品的不同价位资料，也就是在商品资料中同一商品如：鼠标可以有不同的进价，但都属于不同"
            "的商品编号，这样在填写进库单时，就可以选择相应的价位的鼠标。同时填写完毕后，必须执行登"
            "帐操作，才能在登录到库存汇总中，但是如果进行了登帐操作，该单据就无法再删除了！但是库存"
            "商品可以在库存盘点中进行盘点操作，如：产品损坏或者样品等等。");
        return withWindows<TfrmInvReceipt, TfrmInvReceiptsFilter, TfrmInvReceiptsFind,
            TrptInvReceipts, TfrmInvReceiptsPost>(f);
    }

    core::DocumentListFamily purchaseReturnList()
    {
        return withWindows<TfrmUnInvReceipt, TfrmUnInvReceiptsFilter, TfrmUnInvReceiptsFind,
            TrptUnInvReceipts, TfrmUnInvReceiptsPost>(receiptList(returnListWords()));
    }

} // namespace

// The base is built before the members, so table() and dataSource can already be read here. The
// words are kept besides the family because the find dialog takes its document word from them.
ReceiptList::ReceiptList(
    ReceiptListWords words, core::DocumentListFamily family, store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(std::move(family), std::move(db), parent)
    , tblReceipt(table())
    , dsReceipt(dataSource)
    , words_(std::move(words))
{ }

std::unique_ptr<report::Report> ReceiptList::makeReport() const
{
    // Runs the factory stored by withWindows, which yields TrptInvReceipts for receipts and
    // TrptUnInvReceipts for returns.
    return family().report(*this);
}

bool ReceiptList::findNumber(const QString &number)
{
    return tblReceipt->locate(QStringLiteral("ReceiptNo"), { number });
}

ReceiptsFilterDialog *ReceiptList::filterDialog()
{
    // The qualified name is needed: without it the call would reach this same method and recurse
    // without end. The cast relies on makeFilterDialog building a class derived from
    // ReceiptsFilterDialog.
    return static_cast<ReceiptsFilterDialog *>(core::DocumentListWindow::filterDialog());
}

ReceiptsFindDialog *ReceiptList::findDialog()
{
    // Relies in the same way on makeFindDialog building a ReceiptsFindDialog.
    return static_cast<ReceiptsFindDialog *>(core::DocumentListWindow::findDialog());
}

TfrmInvReceipts::TfrmInvReceipts(store::DatabasePtr db, QWidget *parent)
    : ReceiptList(receiptListWords(), purchaseReceiptList(), std::move(db), parent)
{ }

TfrmUnInvReceipts::TfrmUnInvReceipts(store::DatabasePtr db, QWidget *parent)
    : ReceiptList(returnListWords(), purchaseReturnList(), std::move(db), parent)
{ }

} // namespace inventory
