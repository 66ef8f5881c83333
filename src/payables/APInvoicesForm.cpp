/*
 * Configures the general document list for payable invoices and adds the vendor and cheques
 * commands. One description holds the columns, sort orders, messages and factories, and the base
 * window calls back into it for dialogs, printing and posting. The window, its cheques window and
 * the commands share the list's invoice table and its current row. The cheques window is closed
 * before the list, because it was given that table.
 */
#include "payables/APInvoicesForm.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/PostingDialog.h"
#include "core/WindowCommands.h"
#include "ledger/JVsPostForm.h"
#include "payables/APInvoiceChequesForm.h"
#include "payables/APInvoiceForm.h"
#include "payables/APInvoicePosting.h"
#include "payables/APInvoicesFilterForm.h"
#include "payables/APInvoicesFindForm.h"
#include "payables/APInvoicesPostForm.h"
#include "payables/APInvoicesReport.h"
#include "report/Report.h"
#include "store/Table.h"
#include "ui/Dialog.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"

#include <QAction>
#include <QCloseEvent>

#include <memory>

namespace payables {

namespace {

    // The second section formats negatives in parentheses: 1234.5 shows as 1,234.50 and -1234.5 as
    // (1,234.50).
    const QString kListAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

    QString number(const store::Dataset &invoice)
    {
        return invoice.fieldByName(QStringLiteral("InvoiceNo"))->asString();
    }

    // Passed to the list as its table preparation step. The vendor fields come from the list's own
    // Vendor lookup table, and ages are counted to the application's current date.
    void prepareInvoices(store::Table &invoices, core::DocumentListWindow &list)
    {
        addAPInvoiceListFields(invoices, list.lookupTable(QStringLiteral("Vendor")), core::today());
        // Changes only the displayed text; the field's value stays a boolean for filters and
        // posting.
        invoices.fieldByName(QStringLiteral("Posted"))->hooks.getText
            = [](const store::Field &f, bool) {
                  return f.asBool() ? QStringLiteral("Yes") : QStringLiteral("No");
              };
    }

    // Turns a member function into the plain function a list command holds. The cast is unchecked,
    // so this may be used only in a description given to a TfrmAPInvoices.
    template <void (TfrmAPInvoices::*handler)()> void run(core::DocumentListWindow &list)
    {
        (static_cast<TfrmAPInvoices &>(list).*handler)();
    }

    core::DocumentListFamily invoiceList()
    {
        core::DocumentListFamily f;
        f.formName = QStringLiteral("frmAPInvoices");
        f.caption = QStringLiteral("应付票据");
        f.helpContext = 120;
        f.size = QSize(760, 420);
        f.table = QStringLiteral("APInv");
        f.tableName = QStringLiteral("tblAPInv");
        f.dataSourceName = QStringLiteral("dsAPInv");
        f.keyField = QStringLiteral("APInvoiceID");
        f.lineTables = { QStringLiteral("APInvDet") };
        // The starting order, and the same index as the date entry in the sort menu below.
        f.index = QStringLiteral("InvoiceDateInvoiceNoDESC");
        f.dateField = QStringLiteral("InvoiceDate");
        f.prepareTable = &prepareInvoices;
        f.storedFieldsFilter = true;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        // Positions count from 0 and the constructor hides two of them by number: 7 is DueDate and
        // 8 is Periodppyyyy. Inserting a column before them means changing those numbers.
        f.columns = {
            ui::GridColumn(QStringLiteral("InvoiceDate"), QStringLiteral("单据日期"), 90),
            ui::GridColumn(QStringLiteral("Age"), QStringLiteral("票龄(天)"), 64)
                .withAlignment(right),
            ui::GridColumn(QStringLiteral("VendorNo"), QStringLiteral("供应商编号"), 70),
            ui::GridColumn(QStringLiteral("VendorName"), QStringLiteral("供应商名称"), 150),
            ui::GridColumn(QStringLiteral("InvoiceNo"), QStringLiteral("单据编号"), 70),
            ui::GridColumn(
                QStringLiteral("InvoiceAmount"), QStringLiteral("金额"), 90, kListAmountFormat)
                .withAlignment(right),
            ui::GridColumn(QStringLiteral("Owing"), QStringLiteral("欠款"), 90, kListAmountFormat)
                .withAlignment(right),
            ui::GridColumn(QStringLiteral("DueDate"), QStringLiteral("单据到期日"), 70),
            ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("月份"), 50),
            ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 36)
                .withAlignment(Qt::AlignCenter),
            ui::GridColumn(QStringLiteral("Description"), QStringLiteral("摘要"), 160),
        };
        // Each entry pairs a menu item with the table index it selects. The constructor looks up
        // mnuSortDueDate by name to hide it.
        f.sorts = { { QStringLiteral("mnuSortDate"), QStringLiteral("日期(&D)"),
                        QStringLiteral("InvoiceDateInvoiceNoDESC"), {}, {} },
            { QStringLiteral("mnuSortDueDate"), QStringLiteral("到期日(&U)"),
                QStringLiteral("DueDate"), {}, {} },
            { QStringLiteral("mnuSortNumber"), QStringLiteral("编号(&I)"),
                QStringLiteral("InvoiceNo"), {}, {} } };
        f.outstanding = true;
        f.outstandingMark = QStringLiteral("未付");
        // Tests for not equal, so an overpaid invoice with a negative balance stays in the view
        // along with the unpaid ones.
        f.outstandingFilter = QStringLiteral("Owing <> 0");

        core::ListCommand vendor
            = core::ListCommand(QStringLiteral("mnuVendor"), QStringLiteral("供应商(&V)"),
                QStringLiteral("供应商"), &run<&TfrmAPInvoices::mnuVendorClick>);
        vendor.popupName = QStringLiteral("popVendor");
        core::ListCommand cheques
            = core::ListCommand(QStringLiteral("mnuCheques"), QStringLiteral("付款单(&C)"),
                QStringLiteral("付款单"), &run<&TfrmAPInvoices::mnuChequesClick>);
        cheques.popupName = QStringLiteral("popCheques");
        f.commands = { vendor, cheques };
        // The contact commands follow the two above, and take VendorName as the field that names
        // the party.
        for (core::ListCommand &c : core::contactCommands(QStringLiteral("VendorName")))
            f.commands.push_back(std::move(c));
        // The key must equal the command's name given above, or the entry matches no command.
        f.commandRights[QStringLiteral("mnuVendor")]
            = { QStringLiteral("Vendors"), QStringLiteral("供应商") };

        f.helpMenuText = QStringLiteral("应付票据 帮助(&H)");
        f.helpCaption = QStringLiteral("应付单据 帮助");
        f.helpText = QStringLiteral(
            "应付单据：就是您需要支付的进货单据或者电话费单、水电费单、以及纯净水费、货运费等需要"
            "您付款的单据。应付账款系统用来跟踪供应商的单据(这里的供货商和单据可以是一下情况:例如:"
            "商品的供货商和单据、发动机供货商和单据、以及公司写字间的租金或者管理费、甚至办公电话费"
            "、员工工资等等)和支付结算(也就是是否支付了该笔费用)情况.");

        f.showNew = [](const store::DatabasePtr &db, const core::ModuleContext *context) {
            TfrmAPInvoice::showNew(db, context);
        };
        f.showDocument
            = [](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context) {
                  TfrmAPInvoice::showInvoice(db, id, context);
              };
        f.newUnderHourglass = true;

        f.deleteQuestion = [](const store::Dataset &invoice) {
            return QStringLiteral("删除票据 '") + number(invoice) + QStringLiteral("'")
                + QStringLiteral("?");
        };
        f.postedRefusal = [](const store::Dataset &invoice) {
            return QStringLiteral("无法删除票据 '") + number(invoice) + QStringLiteral("'")
                + QStringLiteral("...") + QStringLiteral("\r") + QStringLiteral("该票据已经登帐");
        };

        f.filterDialogName = QStringLiteral("frmAPInvoicesFilter");
        // filterDialog() casts the result to TfrmAPInvoicesFilter without a check, so this factory
        // must keep making that type. The find factory below has the same tie to findDialog().
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmAPInvoicesFilter(list.database(), &list);
        };
        f.findDialogName = QStringLiteral("frmAPInvoicesFind");
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmAPInvoicesFind(list.database(), &list);
        };
        // Copies the list's current order and filter into a plain value, so the report can open
        // its own tables and leave the list's current row alone. The outstanding flag only selects
        // the report's title; the rows it prints follow from the filter text and condition.
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            APInvoiceListView view;
            view.index = list.table()->indexName();
            view.filterText = list.filterText();
            view.condition = list.filterCondition();
            view.filtered = list.table()->filtered();
            view.outstanding = list.isOutstanding();
            return std::make_unique<TrptAPInvoices>(list.database(), view);
        };
        f.makePostDialog
            = [](const store::DatabasePtr &db) -> std::unique_ptr<core::PostingDialog> {
            return std::make_unique<TfrmAPInvoicesPost>(db);
        };
        // The same lock set as the posting dialog's own description, taken from one function so
        // the two cannot drift apart.
        f.postingLocks = invoicePostingLocks();
        // Posting invoices is followed by an offer to post the journal vouchers.
        f.afterPosting = [](const store::DatabasePtr &db) { ledger::TfrmJVsPost::offer(db); };
        return f;
    }

} // namespace

// The base builds the whole window from the description first, so the table, the menu actions and
// the grid exist when this body adjusts them.
TfrmAPInvoices::TfrmAPInvoices(store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(invoiceList(), std::move(db), parent)
    , tblAPInv(table())
{
    // Looked up by object name, and skipped when the list made no such action.
    if (auto *dueDate = findChild<QAction *>(QStringLiteral("mnuSortDueDate")))
        dueDate->setVisible(false);
    // DueDate and Periodppyyyy stay in the grid but out of sight, so the positions of the other
    // columns do not shift.
    for (int column : { 7, 8 })
        DBGrid1->setColumnHidden(column, true);
    updateCommands();
}

TfrmAPInvoicesFilter *TfrmAPInvoices::filterDialog()
{
    return static_cast<TfrmAPInvoicesFilter *>(core::DocumentListWindow::filterDialog());
}

TfrmAPInvoicesFind *TfrmAPInvoices::findDialog()
{
    return static_cast<TfrmAPInvoicesFind *>(core::DocumentListWindow::findDialog());
}

// Opens the current invoice's vendor in the vendor window. That window is made by its registered
// name, so this list needs no vendor form header.
void TfrmAPInvoices::mnuVendorClick()
{
    if (tblAPInv->isEmpty())
        return;
    const store::Field *vendor = tblAPInv->fieldByName(QStringLiteral("VendorID"));
    // An invoice without a vendor has nothing to open, so the command quietly does nothing.
    if (vendor->isNull())
        return;
    ui::Hourglass hourglass;
    QWidget *window = core::createWindow(u"frmVendor");
    // No window came back for the name, so the user is told and the command ends.
    if (!window) {
        core::notAvailable();
        return;
    }
    // Only a document editor can be sent to a key. Any other kind of window is just shown, without
    // choosing the vendor.
    auto *editor = dynamic_cast<core::DocumentEditor *>(window);
    if (!editor) {
        core::restoreAndShow(window);
        return;
    }
    // The key is read into a local and captured by value, so the opening step does not depend on
    // the row the list stands on by then.
    const qint64 key = vendor->asLargeInt();
    core::showPrepared(editor, [key](core::DocumentEditor &e) { return e.openDocument(key); });
}

void TfrmAPInvoices::mnuChequesClick()
{
    if (tblAPInv->isEmpty())
        return;
    // Hands over the list's own table, not a copy of the row, which ties the cheques window to
    // this list.
    TfrmAPInvoiceCheques::showFor(database(), tblAPInv);
}

void TfrmAPInvoices::closeEvent(QCloseEvent *event)
{
    // Closed first because it works on this list's table. When it is not open, find gives null and
    // only the base handling runs.
    if (auto *cheques
        = ui::formRegistry().find<TfrmAPInvoiceCheques>(QStringLiteral("frmAPInvoiceCheques")))
        cheques->close();
    core::DocumentListWindow::closeEvent(event);
}

} // namespace payables
