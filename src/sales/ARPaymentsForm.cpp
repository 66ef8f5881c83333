/*
 * Sets up the receipt list window and carries out its own commands. receiptList turns a
 * ReceiptFamily into the columns, sorts, menu commands, texts and callbacks that
 * core::DocumentListWindow works from, so much of the window's behaviour is data handed to the
 * base class. The receipt commands come back through runReceipt to methods of TfrmARPayments,
 * which act on the current row of tblARPmt and do nothing on an empty list. Switching the mark
 * writes straight to the database and then re-reads the table. registerReceiptWindows makes the
 * list, the posting dialog and the editor available by name.
 */
#include "sales/ARPaymentsForm.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "ledger/JVsPostForm.h"
#include "report/Report.h"
#include "sales/ARPaymentForm.h"
#include "sales/ARPaymentsFilterForm.h"
#include "sales/ARPaymentsFindForm.h"
#include "sales/ARPaymentsPostForm.h"
#include "sales/ARPaymentsReport.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/DbGrid.h"
#include "ui/Desktop.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QAction>
#include <QUrl>

#include <memory>

namespace sales {

namespace {

    // Zero-based place of Reconciled in receiptList's columns, counting from PaymentDate at 0 to
    // Posted at 6. A column put in before it moves this number; left unchanged, it would make the
    // constructor hide the wrong one.
    constexpr int kReconciledColumn = 7;
    const QString kReceiptListAmountFormat = QStringLiteral("#,###,##0.00#");

    QString chequeNo(const store::Dataset &receipt)
    {
        return receipt.fieldByName(QStringLiteral("ChequeNo"))->asString();
    }

    void prepareReceipts(
        const ReceiptFamily &family, store::Table &receipts, core::DocumentListWindow &list)
    {
        addReceiptListFields(family, receipts, list.lookupTable(family.tables.partyTable));
        receipts.fieldByName(QStringLiteral("Reconciled"))->hooks.getText
            = [](const store::Field &f, bool) {
                  return f.asBool() ? QStringLiteral("Yes") : QStringLiteral("No");
              };
    }

    // ListCommand is given a plain function on the base window, so each handler gets its own
    // instance of this template. The unchecked cast holds because receiptList is used by the
    // TfrmARPayments constructor alone.
    template <void (TfrmARPayments::*handler)()> void runReceipt(core::DocumentListWindow &list)
    {
        (static_cast<TfrmARPayments &>(list).*handler)();
    }

    // The empty test comes first, as an empty list has no current row to read a field from.
    bool receiptHasText(const core::DocumentListWindow &list, const char *field)
    {
        return !list.table()->isEmpty()
            && !list.table()->fieldByName(QString::fromLatin1(field))->asString().isEmpty();
    }

    core::DocumentListFamily receiptList(const ReceiptFamily &r)
    {
        const ReceiptTables &t = r.tables;
        core::DocumentListFamily f;
        f.formName = r.listName;
        f.caption = r.listCaption;
        f.helpContext = r.helpContext;
        f.size = QSize(680, 420);
        f.table = t.receiptTable;
        f.tableName = QStringLiteral("tbl") + t.receiptTable;
        f.dataSourceName = QStringLiteral("ds") + t.receiptTable;
        f.keyField = QStringLiteral("PaymentID");
        f.lineTables = { t.allocationTable };
        f.index = QStringLiteral("PaymentDateChequeNoDESC");
        f.dateField = QStringLiteral("PaymentDate");
        // The callback keeps a reference to the family, as the report callback does, so the family
        // must outlive the window.
        f.prepareTable = [&r](store::Table &receipts, core::DocumentListWindow &list) {
            prepareReceipts(r, receipts, list);
        };
        f.storedFieldsFilter = true;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        f.columns = {
            ui::GridColumn(QStringLiteral("PaymentDate"), QStringLiteral("日期"), 90),
            ui::GridColumn(QStringLiteral("ChequeNo"), QStringLiteral("收款单号"), 70),
            ui::GridColumn(QStringLiteral("ChequeAmount"), QStringLiteral("已收款金额"), 100,
                kReceiptListAmountFormat)
                .withAlignment(right),
            ui::GridColumn(r.partyNumberField, r.partyNoCaption, 70),
            ui::GridColumn(r.partyNameField, r.partyNameCaption, 160),
            ui::GridColumn(QStringLiteral("Periodppyyyy"), r.periodCaption, 60),
            ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 36)
                .withAlignment(Qt::AlignCenter),
            ui::GridColumn(QStringLiteral("Reconciled"), QStringLiteral("调整"), 40),
        };
        f.sorts = { { QStringLiteral("mnuSortDate"), QStringLiteral("日期(&D)"),
                        QStringLiteral("PaymentDateChequeNoDESC"), {}, {} },
            { QStringLiteral("mnuSortChequeno"), QStringLiteral("收款单编号(&H)"),
                QStringLiteral("ChequeNo"), {}, {} } };
        f.outstanding = true;
        f.outstandingMark = QStringLiteral("未付");
        f.outstandingFilter = QStringLiteral("Reconciled <> true");

        core::ListCommand reconciled(QStringLiteral("mnuReconciled"), QStringLiteral("调整(&R)"),
            QStringLiteral("调整"), &runReceipt<&TfrmARPayments::mnuReconciledClick>);
        // The command and its grid column follow the same family switch; the constructor hides the
        // column.
        reconciled.visible = r.reconciledShown;
        reconciled.popupName = QStringLiteral("popReconciled");
        core::ListCommand customer(r.partyCommand, QStringLiteral("客户(&C)"),
            QStringLiteral("客户"), &runReceipt<&TfrmARPayments::mnuCustomerClick>);
        customer.popupName = r.partyPopup;
        core::ListCommand dial(QStringLiteral("popDial"), QString(), QStringLiteral("电话"),
            &runReceipt<&TfrmARPayments::popDialClick>);
        dial.enabled = [](const core::DocumentListWindow &l) { return receiptHasText(l, "Phone"); };
        core::ListCommand mail(QStringLiteral("popEMail"), QString(), QStringLiteral("E-Mail"),
            &runReceipt<&TfrmARPayments::popEMailClick>);
        mail.enabled = [](const core::DocumentListWindow &l) { return receiptHasText(l, "EMail"); };
        f.commands = { reconciled, customer, dial, mail };

        f.helpMenuText = r.helpMenuText;
        f.helpCaption = r.helpCaption;
        f.helpText = r.helpText;

        f.showNew = r.showNew;
        f.showDocument = r.showDocument;
        f.newUnderHourglass = true;

        f.deleteQuestion = [](const store::Dataset &receipt) {
            return QStringLiteral("删除收款单 '") + chequeNo(receipt) + QStringLiteral("'?");
        };
        f.postedRefusal = [](const store::Dataset &receipt) {
            return QStringLiteral("无法删除收款单 '") + chequeNo(receipt) + QStringLiteral("'")
                + QStringLiteral("...") + QStringLiteral("\r") + QStringLiteral("该凭证已经登帐");
        };

        f.filterDialogName = r.filterName;
        f.makeFilterDialog = r.makeFilterDialog;
        f.findDialogName = r.findName;
        f.makeFindDialog = r.makeFindDialog;
        // The index, filter and outstanding state are read when the report is asked for, so it is
        // given the list's view as it stands at that moment.
        f.report = [&r](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            InvoiceListView view;
            view.index = list.table()->indexName();
            view.filterText = list.filterText();
            view.condition = list.filterCondition();
            view.filtered = list.table()->filtered();
            view.outstanding = list.isOutstanding();
            return r.makeReport(list.database(), view);
        };
        f.makePostDialog = r.makePostDialog;
        f.postingLocks = r.locks;
        f.afterPosting = [](const store::DatabasePtr &db) { ledger::TfrmJVsPost::offer(db); };
        return f;
    }

} // namespace

TfrmARPayments::TfrmARPayments(store::DatabasePtr db, QWidget *parent)
    : TfrmARPayments(customerReceiptFamily(), std::move(db), parent)
{ }

// The base is built before any member, so receiptList gets the family as an argument and cannot
// use receipts_, while tblARPmt can take the table from table().
TfrmARPayments::TfrmARPayments(
    const ReceiptFamily &receipts, store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(receiptList(receipts), std::move(db), parent)
    , tblARPmt(table())
    , dsARPmt(dataSource)
    , receipts_(receipts)
{
    // The menu's caption as the program has always shown it.
    mnuRefresh->setText(QStringLiteral("刷新&R)"));
    // The column is hidden, not left out, so the column positions are the same for every family.
    DBGrid1->setColumnHidden(kReconciledColumn, !receipts.reconciledShown);
    updateCommands();
}

// The cast is unchecked: a family's makeFilterDialog must make a TfrmARPaymentsFilter. findDialog
// asks the same of makeFindDialog.
TfrmARPaymentsFilter *TfrmARPayments::filterDialog()
{
    return static_cast<TfrmARPaymentsFilter *>(core::DocumentListWindow::filterDialog());
}

TfrmARPaymentsFind *TfrmARPayments::findDialog()
{
    return static_cast<TfrmARPaymentsFind *>(core::DocumentListWindow::findDialog());
}

void TfrmARPayments::mnuReconciledClick()
{
    if (tblARPmt->isEmpty())
        return;
    // Taken before the refresh, which may leave the table on another row; locateKey needs it to
    // return to this receipt.
    const qint64 id = tblARPmt->fieldByName(QStringLiteral("PaymentID"))->asLargeInt();
    {
        // The block ends the statement and the transaction before the table is read again.
        store::Transaction tx(*database());
        // The switch works on the stored value, not on the row on screen: 1 becomes 0, 0 becomes
        // 1, and NULL, for which the comparison is not true, also becomes 1. If the mark was
        // changed elsewhere since the list was read, the newer value is the one switched.
        store::Statement st = database()->prepare(
            QStringLiteral("UPDATE %1 SET Reconciled = CASE WHEN Reconciled = 1 THEN 0"
                           " ELSE 1 END WHERE PaymentID = ?")
                .arg(receipts_.tables.receiptTable));
        st.bind(1, id);
        st.run();
        tx.commit();
    }
    // Out of the outstanding view, the receipt leaves the list at this re-read.
    tblARPmt->refresh();
    locateKey(id);
    updateCommands();
}

void TfrmARPayments::mnuCustomerClick()
{
    if (tblARPmt->isEmpty())
        return;
    const store::Field *customer = tblARPmt->fieldByName(receipts_.tables.partyField);
    if (customer->isNull())
        return;
    const core::ModuleContext *ctx = context();
    // When the window has a context, which registerReceiptWindows gives it, the right to the party
    // is asked before the editor opens.
    if (ctx && !ctx->checkSecurity(receipts_.partyRight, receipts_.partyDescription))
        return;
    ui::Hourglass hourglass;
    // The editor is reached by name through the registry, so this code needs no header of it and
    // each family can name its own. A false result leads to the not-available notice.
    if (!core::registry().openDocument(
            receipts_.partyEditorOpener, QString(), customer->asLargeInt()))
        core::notAvailable();
}

void TfrmARPayments::popDialClick()
{
    if (tblARPmt->isEmpty())
        return;
    // Tested again although popDial is disabled without a telephone number, because this public
    // method can also be called directly.
    const QString phone = tblARPmt->fieldByName(QStringLiteral("Phone"))->asString();
    if (phone.isEmpty())
        return;
    ui::dial(tblARPmt->fieldByName(receipts_.partyNameField)->asString(), phone);
}

void TfrmARPayments::popEMailClick()
{
    if (tblARPmt->isEmpty())
        return;
    const QString mail = tblARPmt->fieldByName(QStringLiteral("EMail"))->asString();
    if (mail.isEmpty())
        return;
    ui::openUrl(QUrl(QStringLiteral("mailto:") + mail));
}

void registerReceiptWindows(core::ModuleContext &context)
{
    // The window is made later, when it is asked for by name, so the context must still exist
    // then; company() is also called at that time, not at registration.
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARPayments"), [ctx]() -> QWidget * {
        auto *list = new TfrmARPayments(ctx->company());
        list->setContext(ctx);
        return list;
    });
    registerReceiptPosting(context);
    registerReceiptEditor(context);
}

} // namespace sales
