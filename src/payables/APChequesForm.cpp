/*
 * Sets up the cheque list and adds the commands that are particular to cheques. chequeList()
 * builds a description of columns, sorts, commands, dialogs and callbacks, and the constructor
 * hands it to the base window; the command handlers then work on the table's current row. The
 * Reconciled mark lives in the database, and its two menu actions only display it, brought up to
 * date by showReconciled when the row, the data or the mark changes. Printing and vendor editing
 * go through windows made by name.
 */
#include "payables/APChequesForm.h"

#include "core/ModuleContext.h"
#include "core/PostingDialog.h"
#include "core/WindowCommands.h"
#include "ledger/JVsPostForm.h"
#include "payables/APChequeForm.h"
#include "payables/APChequePosting.h"
#include "payables/APChequesFilterForm.h"
#include "payables/APChequesFindForm.h"
#include "payables/APChequesPostForm.h"
#include "payables/APChequesReport.h"
#include "report/Report.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/DataSource.h"
#include "ui/Desktop.h"
#include "ui/Dialog.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QAction>
#include <QDialog>
#include <QUrl>

#include <memory>

namespace payables {

namespace {

    // The part after the semicolon is for negative amounts, so -1234.5 shows as (1,234.50).
    const QString kListAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

    QString listQuoted(const QString &text)
    {
        return QStringLiteral("'") + text + QStringLiteral("'");
    }

    // Adds the list's extra fields with the help of the Vendor lookup table, then sets the display
    // hooks. Each hook builds its text from a const field, so a missing number reads 未打印 while the
    // field itself stays null.
    void prepareCheques(store::Table &cheques, core::DocumentListWindow &list)
    {
        addChequeListFields(cheques, list.lookupTable(QStringLiteral("Vendor")));
        cheques.fieldByName(QStringLiteral("ChequeNo"))->hooks.getText
            = [](const store::Field &f, bool) {
                  return f.isNull() ? QStringLiteral("未打印") : f.asString().left(10);
              };
        cheques.fieldByName(QStringLiteral("Reconciled"))->hooks.getText
            = [](const store::Field &f, bool) {
                  return f.asBool() ? QStringLiteral("Yes") : QStringLiteral("No");
              };
    }

    // Turns a member handler into the plain function a ListCommand is given. The cast is
    // unchecked, so these commands belong only in a list built as TfrmAPCheques.
    template <void (TfrmAPCheques::*handler)()> void run(core::DocumentListWindow &list)
    {
        (static_cast<TfrmAPCheques &>(list).*handler)();
    }

    // The emptiness test comes first because an empty list has no current row to read a field
    // from.
    bool hasText(const core::DocumentListWindow &list, const char *field)
    {
        return !list.table()->isEmpty()
            && !list.table()->fieldByName(QString::fromLatin1(field))->asString().isEmpty();
    }

    std::unique_ptr<core::PostingDialog> makePostDialog(const store::DatabasePtr &db)
    {
        return std::make_unique<TfrmAPChequesPost>(db);
    }

    // The result goes to the base constructor before the members of TfrmAPCheques are set, so the
    // callbacks capture nothing and work from their arguments.
    core::DocumentListFamily chequeList()
    {
        core::DocumentListFamily f;
        f.formName = QStringLiteral("frmAPCheques");
        f.caption = QStringLiteral("付款单");
        f.helpContext = 130;
        f.size = QSize(700, 420);
        f.table = QStringLiteral("APCheq");
        f.tableName = QStringLiteral("tblAPCheq");
        f.dataSourceName = QStringLiteral("dsAPCheq");
        f.keyField = QStringLiteral("ChequeID");
        f.lineTables = { QStringLiteral("APInvChq") };
        // The date sort below names the same index, so choosing it brings back this starting
        // order.
        f.index = QStringLiteral("ChequeDateChequeNoDESC");
        f.dateField = QStringLiteral("ChequeDate");
        f.prepareTable = &prepareCheques;
        f.storedFieldsFilter = true;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        f.columns = {
            ui::GridColumn(QStringLiteral("ChequeDate"), QStringLiteral("日期"), 90),
            ui::GridColumn(QStringLiteral("ChequeNo"), QStringLiteral("付款单号"), 70),
            ui::GridColumn(
                QStringLiteral("ChequeAmount"), QStringLiteral("已付款金额"), 90, kListAmountFormat)
                .withAlignment(right),
            ui::GridColumn(QStringLiteral("VendorNo"), QStringLiteral("供应商编号"), 70),
            ui::GridColumn(QStringLiteral("VendorName"), QStringLiteral("供应商名称"), 160),
            ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("会计期间"), 60),
            ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 36)
                .withAlignment(Qt::AlignCenter),
            ui::GridColumn(QStringLiteral("Reconciled"), QStringLiteral("调整"), 36)
                .withAlignment(Qt::AlignCenter),
        };
        f.sorts = { { QStringLiteral("mnuSortDate"), QStringLiteral("日期(&D)"),
                        QStringLiteral("ChequeDateChequeNoDESC"), {}, {} },
            { QStringLiteral("mnuSortNumber"), QStringLiteral("编号(&C)"),
                QStringLiteral("ChequeNo"), {}, {} } };
        // The outstanding view tests the Reconciled mark alone, so a cheque's posted state does
        // not matter to it.
        f.outstanding = true;
        f.outstandingMark = QStringLiteral("未付");
        f.outstandingFilter = QStringLiteral("Reconciled <> true");
        f.printCaption = QStringLiteral("打印列表(&P)...");

        using core::ListMenu;
        core::ListCommand printCheques = core::ListCommand(QStringLiteral("mnuPrintCheques"),
            QStringLiteral("打印付款冲帐记录(&C)..."), QString(),
            &run<&TfrmAPCheques::mnuPrintChequesClick>, ListMenu::File);
        // Described but kept out of sight; the constructor still looks its action up by this name.
        printCheques.visible = false;
        core::ListCommand reconciled
            = core::ListCommand(QStringLiteral("mnuReconciled"), QStringLiteral("调整(&R)"),
                QStringLiteral("调整"), &run<&TfrmAPCheques::mnuReconciledClick>);
        // The popup's action has its own name so that the constructor can find both and keep their
        // check marks equal.
        reconciled.popupName = QStringLiteral("popReconciled");
        core::ListCommand vendor
            = core::ListCommand(QStringLiteral("mnuVendor"), QStringLiteral("供应商(&V)"),
                QStringLiteral("供应商"), &run<&TfrmAPCheques::mnuVendorClick>, ListMenu::View);
        vendor.popupName = QStringLiteral("popVendor");
        core::ListCommand dial = core::ListCommand(QStringLiteral("popDial"), QString(),
            QStringLiteral("电话"), &run<&TfrmAPCheques::popDialClick>);
        dial.enabled = [](const core::DocumentListWindow &l) { return hasText(l, "Phone"); };
        core::ListCommand mail = core::ListCommand(QStringLiteral("popEMail"), QString(),
            QStringLiteral("E-Mail"), &run<&TfrmAPCheques::popEMailClick>);
        mail.enabled = [](const core::DocumentListWindow &l) { return hasText(l, "EMail"); };
        f.commands = { printCheques, reconciled, vendor, dial, mail };
        f.commandRights[QStringLiteral("mnuVendor")]
            = { QStringLiteral("Vendors"), QStringLiteral("供应商") };

        f.helpMenuText = QStringLiteral("付款单 帮助(&H)");
        f.helpCaption = QStringLiteral("付款单 帮助");
        f.helpText = QStringLiteral(
            "付款单：就是你支付货款或者支付应付单据后的结帐记录，您需要完整的填写。");

        f.showNew = [](const store::DatabasePtr &db, const core::ModuleContext *context) {
            TfrmAPCheque::showNew(db, context);
        };
        f.showDocument
            = [](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context) {
                  TfrmAPCheque::showCheque(db, id, context);
              };
        f.newUnderHourglass = true;

        f.deleteQuestion = [](const store::Dataset &cheque) {
            // A cheque whose number is null or below 1 is named by its vendor instead: number 1042
            // is asked about as '1042', a number of 0 by the vendor's name in quotes.
            const store::Field *number = cheque.fieldByName(QStringLiteral("ChequeNo"));
            if (number->isNull() || number->asLargeInt() < 1)
                return QStringLiteral("删除付款单为 ")
                    + listQuoted(cheque.fieldByName(QStringLiteral("VendorName"))->asString())
                    + QStringLiteral("?");
            return QStringLiteral("删除付款单 ") + listQuoted(number->asString())
                + QStringLiteral("?");
        };
        f.postedRefusal = [](const store::Dataset &cheque) {
            const store::Field *number = cheque.fieldByName(QStringLiteral("ChequeNo"));
            return QStringLiteral("无法删除该付款单 ")
                + listQuoted(number->isNull() ? QString() : number->asString())
                + QStringLiteral("...") + QStringLiteral("\r") + QStringLiteral("该单据已经登帐");
        };

        f.filterDialogName = QStringLiteral("frmAPChequesFilter");
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmAPChequesFilter(list.database(), &list);
        };
        f.findDialogName = QStringLiteral("frmAPChequesFind");
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmAPChequesFind(list.database(), &list);
        };
        // Hands the report the list's index, filter, extra condition and outstanding switch as
        // they stand when printing starts, so it can select and order as the window does.
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            ChequeListView view;
            view.index = list.table()->indexName();
            view.filterText = list.filterText();
            view.condition = list.filterCondition();
            view.filtered = list.table()->filtered();
            view.outstanding = list.isOutstanding();
            return std::make_unique<TrptAPCheques>(list.database(), view);
        };
        f.makePostDialog = &makePostDialog;
        f.postingLocks = chequePostingLocks();
        f.afterPosting = [](const store::DatabasePtr &db) { ledger::TfrmJVsPost::offer(db); };
        return f;
    }

} // namespace

// The actions are found by the object names given in chequeList(); a name changed in one place
// only leaves its pointer null, and the loops then skip it. They are made checkable before
// showReconciled first sets their state.
TfrmAPCheques::TfrmAPCheques(store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(chequeList(), std::move(db), parent)
    , tblAPCheq(table())
{
    mnuReconciled = findChild<QAction *>(QStringLiteral("mnuReconciled"));
    popReconciled = findChild<QAction *>(QStringLiteral("popReconciled"));
    mnuPrintCheques = findChild<QAction *>(QStringLiteral("mnuPrintCheques"));
    for (QAction *a : { mnuReconciled, popReconciled })
        if (a)
            a->setCheckable(true);
    // currentChanged covers a move to another row; dataReset covers a reload, after which the
    // current row may hold a different mark.
    connect(dataSource, &ui::DataSource::currentChanged, this, [this] { showReconciled(); });
    connect(dataSource, &ui::DataSource::dataReset, this, [this] { showReconciled(); });
    updateCommands();
    showReconciled();
}

TfrmAPCheques::~TfrmAPCheques()
{
    // The table goes with the window's children and says so; the marks no longer follow it.
    disconnect(dataSource, nullptr, this, nullptr);
}

// The cast holds because makeFilterDialog above creates a TfrmAPChequesFilter; the two must change
// together. The same goes for findDialog and makeFindDialog.
TfrmAPChequesFilter *TfrmAPCheques::filterDialog()
{
    return static_cast<TfrmAPChequesFilter *>(core::DocumentListWindow::filterDialog());
}

TfrmAPChequesFind *TfrmAPCheques::findDialog()
{
    return static_cast<TfrmAPChequesFind *>(core::DocumentListWindow::findDialog());
}

// A closed or empty table counts as not reconciled, and is tested first because it has no row to
// read. setChecked does not emit triggered, so bringing the marks up to date does not count as a
// click.
void TfrmAPCheques::showReconciled()
{
    const bool on = tblAPCheq->isOpen() && !tblAPCheq->isEmpty()
        && tblAPCheq->fieldByName(QStringLiteral("Reconciled"))->asBool();
    for (QAction *a : { mnuReconciled, popReconciled })
        if (a)
            a->setChecked(on);
}

void TfrmAPCheques::mnuReconciledClick()
{
    if (tblAPCheq->isEmpty())
        return;
    // Any cheque, posted, void or open in an editor, has its mark flipped as stored.
    const qint64 id = tblAPCheq->fieldByName(QStringLiteral("ChequeID"))->asLargeInt();
    store::Transaction tx(*database());
    // The CASE flips the value in the database and not the one on screen, so a row changed
    // elsewhere since it was loaded is still inverted: 1 becomes 0, while 0 and null become 1.
    database()->exec(QStringLiteral("UPDATE APCheq SET Reconciled = CASE WHEN Reconciled = 1"
                                    " THEN 0 ELSE 1 END WHERE ChequeID = ?"),
        { id });
    tx.commit();
    // The refresh follows the commit so that the table reads the new mark. showReconciled then
    // sets both actions from it, whatever state the click itself left on one of them.
    tblAPCheq->refresh();
    showReconciled();
}

void TfrmAPCheques::mnuVendorClick()
{
    if (tblAPCheq->isEmpty())
        return;
    const store::Field *vendor = tblAPCheq->fieldByName(QStringLiteral("VendorID"));
    if (vendor->isNull())
        return;
    ui::Hourglass hourglass;
    QWidget *window = core::createWindow(u"frmVendor");
    if (!window) {
        core::notAvailable();
        return;
    }
    auto *editor = dynamic_cast<core::DocumentEditor *>(window);
    if (!editor) {
        // A vendor editor that is no document editor is shown as made.
        core::restoreAndShow(window);
        return;
    }
    const qint64 key = vendor->asLargeInt();
    core::showPrepared(editor, [key](core::DocumentEditor &e) { return e.openDocument(key); });
}

void TfrmAPCheques::mnuPrintChequesClick()
{
    // Owns the window until the method returns, so a finished dialog and a window that is no
    // dialog are both freed. A null window also ends in notAvailable, since casting null gives
    // null.
    std::unique_ptr<QWidget> window(core::createWindow(u"frmAPChequesPrint"));
    auto *dialog = qobject_cast<QDialog *>(window.get());
    if (!dialog) {
        core::notAvailable();
        return;
    }
    // Accepted is the outcome in which the cheques keep their new numbers, so the list is read
    // again to show them.
    if (ui::exec(*dialog) == QDialog::Accepted)
        tblAPCheq->refresh();
}

void TfrmAPCheques::popDialClick()
{
    if (tblAPCheq->isEmpty())
        return;
    const QString phone = tblAPCheq->fieldByName(QStringLiteral("Phone"))->asString();
    if (phone.isEmpty())
        return;
    ui::dial(tblAPCheq->fieldByName(QStringLiteral("VendorName"))->asString(), phone);
}

// Like popDialClick, checks the row and the text itself and does not rely on the command's enabled
// state.
void TfrmAPCheques::popEMailClick()
{
    if (tblAPCheq->isEmpty())
        return;
    const QString mail = tblAPCheq->fieldByName(QStringLiteral("EMail"))->asString();
    if (mail.isEmpty())
        return;
    ui::openUrl(QUrl(QStringLiteral("mailto:") + mail));
}

} // namespace payables
