/*
 * Describes an invoice list as data and carries out its own menu commands. invoiceList turns an
 * InvoiceListWindows, the names and words of one invoice family, into the core::DocumentListFamily
 * from which the base window is built. Several hooks in it keep a reference to that description,
 * so it must outlive the window. Menu commands come back through the run template, work on the
 * table's current row or on the whole list, and open other modules' windows by registered name.
 */
#include "sales/ARInvoicesForm.h"

#include "core/DateText.h"
#include "core/DocumentPrinting.h"
#include "core/ModuleContext.h"
#include "core/PostingDialog.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "ledger/JVsPostForm.h"
#include "report/Report.h"
#include "sales/ARInvoicePaymentsForm.h"
#include "sales/ARInvoicesFilterForm.h"
#include "sales/ARInvoicesFindForm.h"
#include "sales/ARInvoicesPostForm.h"
#include "sales/ARInvoicesReport.h"
#include "store/Table.h"
#include "ui/Dialog.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QCloseEvent>

#include <memory>

namespace sales {

namespace {

    // Two sections, for positive and negative amounts: in the usual reading of such a pattern
    // 1234.5 shows as 1,234.50 and -1234.567 as (1,234.567).
    const QString kListAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

    QString number(const store::Dataset &invoice)
    {
        return invoice.fieldByName(QStringLiteral("InvoiceNo"))->asString();
    }

    QString quoted(const QString &text)
    {
        return QStringLiteral("'") + text + QStringLiteral("'");
    }

    // The editor as the sales module offers it: an opener by key where one is registered,
    // else the window registered as "frmARInvoice" positioned by the frame. A module that
    // offers neither gets the not-yet-available box.
    core::DocumentEditor *makeEditor(const InvoiceListWindows &w)
    {
        QWidget *window = core::createWindow(w.editorName);
        if (!window) {
            core::notAvailable();
            return nullptr;
        }
        // A window registered under this name need not be a document editor. If it is not, it is
        // deleted here, as nothing else has taken it over, and the caller gets null.
        auto *editor = dynamic_cast<core::DocumentEditor *>(window);
        if (!editor) {
            delete window;
            core::notAvailable();
        }
        return editor;
    }

    void showNewInvoice(const InvoiceListWindows &w)
    {
        if (core::DocumentEditor *editor = makeEditor(w))
            core::showPrepared(editor, [](core::DocumentEditor &e) { e.newDocument(); });
    }

    void showInvoice(const InvoiceListWindows &w, const store::DatabasePtr &db, qint64 id)
    {
        // Read as stored: a time-sheet invoice is never opened for editing.
        store::Statement st
            = db->prepare(QStringLiteral("SELECT TimeInvoice, InvoiceNo FROM %1 WHERE %2 = ?")
                              .arg(w.table, w.keyField));
        // Parameters count from 1 but columns from 0: column 0 is TimeInvoice, column 1 InvoiceNo.
        st.bind(1, id);
        // When no row is found the check passes, and the unknown id is left to the opener or
        // editor below.
        if (st.step() && st.column(0).toBool())
            throw ui::UserError(QStringLiteral("无法编辑单据 ") + quoted(st.column(1).toString())
                + QStringLiteral("...") + QStringLiteral("\r")
                + QStringLiteral("通过时间表自动创建的单据不能编辑"));
        // A registered opener takes precedence and ends the call. For sales the words are "销售" and
        // "单据", under which registerARInvoiceWindows registers openInvoiceEditor.
        const core::Registry &registry = core::registry();
        if (registry.hasDocumentOpener(w.openerSource, w.openerType)) {
            registry.openDocument(w.openerSource, w.openerType, id);
            return;
        }
        if (core::DocumentEditor *editor = makeEditor(w))
            core::showPrepared(
                editor, [id](core::DocumentEditor &e) { return e.openDocument(id); });
    }

    // The posting dialog as the sales module offers it; nothing when none is registered.
    std::unique_ptr<core::PostingDialog> makePostDialog(const QString &name)
    {
        // The unique_ptr owns the window until the cast has succeeded. A window of another type is
        // destroyed on return, and a null window simply casts to null; only a real posting dialog
        // changes owner.
        std::unique_ptr<QWidget> window(core::createWindow(name));
        auto *dialog = dynamic_cast<core::PostingDialog *>(window.get());
        if (!dialog)
            return nullptr;
        window.release();
        return std::unique_ptr<core::PostingDialog>(dialog);
    }

    void prepareInvoices(
        const InvoiceListWindows &w, store::Table &invoices, core::DocumentListWindow &list)
    {
        addPartyInvoiceListFields(w, invoices, list.lookupTable(w.partyTable), core::today());
        // Holds the word for yes, then the word for no. With "是;否" a printed invoice takes index 0
        // and shows 是, an unprinted one takes index 1 and shows 否. A missing word shows as empty
        // text, since value() tolerates an index out of range.
        const QStringList shown = w.printedShown.split(u';');
        invoices.fieldByName(QStringLiteral("Printed"))->hooks.getText
            = [shown](const store::Field &f, bool) { return shown.value(f.asBool() ? 0 : 1); };
    }

    // Makes a plain function out of a member function, in the form a list command calls. The cast
    // is unchecked, so these handlers may only go into a family whose window is a TfrmARInvoices.
    template <void (TfrmARInvoices::*handler)()> void run(core::DocumentListWindow &list)
    {
        (static_cast<TfrmARInvoices &>(list).*handler)();
    }

    core::DocumentListFamily invoiceList(const InvoiceListWindows &w)
    {
        core::DocumentListFamily f;
        f.formName = w.formName;
        f.caption = w.caption;
        f.helpContext = 220;
        f.size = QSize(760, 420);
        f.table = w.table;
        // For the sales table ARInv these names come out as tblARInv and dsARInv.
        f.tableName = QStringLiteral("tbl") + w.table;
        f.dataSourceName = QStringLiteral("ds") + w.table;
        f.keyField = w.keyField;
        f.lineTables = { w.lineTable };
        // The mnuSortDate entry below names the same index; change both together.
        f.index = QStringLiteral("InvoiceDateInvoiceNoDESC");
        f.dateField = QStringLiteral("InvoiceDate");
        f.prepareTable = [&w](store::Table &invoices, core::DocumentListWindow &list) {
            prepareInvoices(w, invoices, list);
        };
        f.storedFieldsFilter = true;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        f.columns = {
            ui::GridColumn(QStringLiteral("InvoiceDate"), QStringLiteral("日期"), 90),
            ui::GridColumn(QStringLiteral("Age"), QStringLiteral("票龄"), 40).withAlignment(right),
            ui::GridColumn(w.partyNo, w.partyNoCaption, 70),
            ui::GridColumn(w.partyName, w.partyNameCaption, 160),
            ui::GridColumn(QStringLiteral("InvoiceNo"), QStringLiteral("单据编号"), 70),
            ui::GridColumn(
                QStringLiteral("InvoiceAmount"), QStringLiteral("单据金额"), 90, kListAmountFormat)
                .withAlignment(right),
            ui::GridColumn(
                QStringLiteral("Owing"), QStringLiteral("未收金额"), 90, kListAmountFormat)
                .withAlignment(right),
            ui::GridColumn(QStringLiteral("Printed"), QStringLiteral("打印"), 36)
                .withAlignment(Qt::AlignCenter),
            ui::GridColumn(QStringLiteral("Periodppyyyy"), w.periodCaption, 60),
            ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 36)
                .withAlignment(Qt::AlignCenter),
        };
        f.sorts = { { QStringLiteral("mnuSortDate"), QStringLiteral("日期(&D)"),
                        QStringLiteral("InvoiceDateInvoiceNoDESC"), {}, {} },
            { QStringLiteral("mnuSortNumber"), QStringLiteral("编号(&I)"),
                QStringLiteral("InvoiceNo"), {}, {} } };
        f.outstanding = true;
        f.outstandingMark = QStringLiteral("未收");
        // Tests for unequal, not greater, so an overpaid invoice with a negative balance also
        // counts as outstanding.
        f.outstandingFilter = QStringLiteral("Owing <> 0");
        f.printCaption = QStringLiteral("打印列表(&P)...");

        using core::ListMenu;
        core::ListCommand printInvoice = core::ListCommand(QStringLiteral("mnuPrintInvoice"),
            QStringLiteral("打印选择单据(&S)..."), QStringLiteral("打印..."),
            &run<&TfrmARInvoices::mnuPrintInvoiceClick>, ListMenu::File);
        printInvoice.popupName = QStringLiteral("popPrintInvoice");
        core::ListCommand printAll = core::ListCommand(QStringLiteral("mnuPrintAll"),
            QStringLiteral("打印所有未打印单据(&A)..."), QString(),
            &run<&TfrmARInvoices::mnuPrintAllClick>, ListMenu::File);
        core::ListCommand printSetup = core::ListCommand(QStringLiteral("mnuPrintSetup"),
            QStringLiteral("单据打印设置(&I)..."), QString(),
            &run<&TfrmARInvoices::mnuPrintSetupClick>, ListMenu::File);
        // Hidden, but still part of f.commands below with its handler attached.
        printSetup.visible = false;
        core::ListCommand customer = core::ListCommand(QStringLiteral("mnuCustomer"),
            w.partyCommandText, w.partyPopupText, &run<&TfrmARInvoices::mnuCustomerClick>);
        customer.popupName = QStringLiteral("popCustomer");
        core::ListCommand payments
            = core::ListCommand(QStringLiteral("mnuPayments"), QStringLiteral("收款单(&P)"),
                QStringLiteral("收款单"), &run<&TfrmARInvoices::mnuPaymentsClick>);
        payments.popupName = QStringLiteral("popPayments");
        f.commands = { printInvoice, printAll, printSetup, customer, payments };
        for (core::ListCommand &c : core::contactCommands(w.partyName))
            f.commands.push_back(std::move(c));

        f.helpMenuText = w.helpMenuText;
        f.helpCaption = w.helpCaption;
        f.helpText = w.helpText;

        // The arguments go unused because the editor comes from its registered factory; the one
        // for frmARInvoice takes the company from its own context.
        f.showNew
            = [&w](const store::DatabasePtr &, const core::ModuleContext *) { showNewInvoice(w); };
        f.showDocument = [&w](const store::DatabasePtr &db, qint64 id,
                             const core::ModuleContext *) { showInvoice(w, db, id); };
        f.newUnderHourglass = true;

        f.deleteQuestion = [&w](const store::Dataset &invoice) {
            return QStringLiteral("删除单据 ") + quoted(number(invoice)) + w.deleteMark;
        };
        // Refuses by throwing, whereas postedRefusal below only returns the text of a refusal. The
        // TimeInvoice flag tested here is the one that also bars editing in showInvoice.
        f.checkDelete = [](const store::Dataset &invoice) {
            if (invoice.fieldByName(QStringLiteral("TimeInvoice"))->asBool())
                throw ui::UserError(QStringLiteral("无法删除该单据 ") + quoted(number(invoice))
                    + QStringLiteral("...") + QStringLiteral("\r")
                    + QStringLiteral("单据通过时间表自动创建不能删除"));
        };
        f.postedRefusal = [](const store::Dataset &invoice) {
            return QStringLiteral("无法删除单据 ") + quoted(number(invoice)) + QStringLiteral("...")
                + QStringLiteral("\r") + QStringLiteral("该单据已经过帐");
        };

        f.filterDialogName = w.filterName;
        f.makeFilterDialog = [&w](core::DocumentListWindow &list) -> ui::Dialog * {
            // A family's own maker wins; without one the general filter dialog is built on the
            // family's words. The find dialog and the report follow the same pattern.
            if (w.makeFilterDialog)
                return w.makeFilterDialog(list);
            return new TfrmARInvoicesFilter(w, list.database(), &list);
        };
        f.findDialogName = w.findName;
        f.makeFindDialog = [&w](core::DocumentListWindow &list) -> ui::Dialog * {
            if (w.makeFindDialog)
                return w.makeFindDialog(list);
            return new TfrmARInvoicesFind(w, list.database(), &list);
        };
        f.report = [&w](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            InvoiceListView view;
            // Copies the list's present order, filter and outstanding state into the view, so the
            // report is made from what the list is set to now.
            view.index = list.table()->indexName();
            view.filterText = list.filterText();
            view.condition = list.filterCondition();
            view.filtered = list.table()->filtered();
            view.outstanding = list.isOutstanding();
            if (w.makeReport)
                return w.makeReport(list.database(), view);
            return std::make_unique<TrptARInvoices>(w, list.database(), view, core::today());
        };
        f.makePostDialog = [&w](const store::DatabasePtr &) { return makePostDialog(w.postName); };
        f.postingLocks = w.postingLocks;
        f.afterPosting = [](const store::DatabasePtr &db) { ledger::TfrmJVsPost::offer(db); };
        return f;
    }

    // The invoice printing dialog of the sales module, or nothing (after the not-yet-available
    // box) when none is registered.
    std::unique_ptr<QDialog> makePrintDialog(const QString &formName)
    {
        // Accepts any QDialog, unlike makePostDialog, which needs a core::PostingDialog. The setup
        // command is its caller; invoices themselves are printed through core::printDocuments.
        std::unique_ptr<QWidget> window(core::createWindow(formName));
        auto *dialog = qobject_cast<QDialog *>(window.get());
        if (!dialog) {
            core::notAvailable();
            return nullptr;
        }
        window.release();
        return std::unique_ptr<QDialog>(dialog);
    }

} // namespace

const InvoiceListWindows &salesInvoiceListWindows()
{
    // Built on the first call and kept until the program ends, so the references captured by the
    // list's hooks stay valid.
    static const InvoiceListWindows windows = [] {
        InvoiceListWindows w;
        w.formName = QStringLiteral("frmARInvoices");
        w.caption = QStringLiteral("销售单据");
        w.table = QStringLiteral("ARInv");
        w.keyField = QStringLiteral("ARInvoiceID");
        w.lineTable = QStringLiteral("ARInvDet");
        w.partyTable = QStringLiteral("Customer");
        w.partyKey = QStringLiteral("CustomerID");
        w.partyNo = QStringLiteral("CustomerNo");
        w.partyName = QStringLiteral("CustomerName");
        w.partyNoCaption = QStringLiteral("客户编号");
        w.partyNameCaption = QStringLiteral("客户名称");
        w.periodCaption = QStringLiteral("期间");
        w.printedShown = QStringLiteral("是;否");
        w.deleteMark = QStringLiteral("?");
        w.editorName = QStringLiteral("frmARInvoice");
        // This pair must match the words given to registerDocumentOpener for the editor. If they
        // differ, showInvoice finds no opener and falls back to the window named by editorName.
        w.openerSource = QStringLiteral("销售");
        w.openerType = QStringLiteral("单据");
        w.helpMenuText = QStringLiteral("销售单据 帮助(&H)");
        w.helpCaption = QStringLiteral("销售单据 帮助");
        w.helpText = QStringLiteral("销售单据：在这里您既可以填写您的商品销售单据也可以填写一切您需"
                                    "要的应收帐单据如：维修费、"
                                    "服务费等。");
        w.partyCommandText = QStringLiteral("客户(&C)");
        w.partyPopupText = QStringLiteral("客户");
        w.partyRight = QStringLiteral("Customers");
        w.partyDescription = QStringLiteral("客户");
        w.partyListName = QStringLiteral("frmCustomers");
        w.partyFilterName = QStringLiteral("frmCustomersFilter");
        w.filterName = QStringLiteral("frmARInvoicesFilter");
        w.filterCaption = QStringLiteral("销售单据 筛选");
        w.partyLabel = QStringLiteral("客户:");
        w.findName = QStringLiteral("frmARInvoicesFind");
        w.findCaption = QStringLiteral("销售单据 查询");
        w.partyNumberWord = QStringLiteral("客户编号");
        w.paymentsName = QStringLiteral("frmARInvoicePayments");
        w.paymentsCaption = QStringLiteral("收款结帐");
        w.paymentTable = QStringLiteral("ARPmt");
        w.appliedTable = QStringLiteral("ARInvPmt");
        w.postName = QStringLiteral("frmARInvoicesPost");
        w.printName = QStringLiteral("frmARInvoicesPrint");
        w.setupName = QStringLiteral("frmARInvoiceSetup");
        w.postingLocks = invoicePostingLocks();
        // partyEditorOpener and the makers of filter, find and report are not set here. While they
        // default to empty, the sales list uses the customer list window and the general dialogs
        // and report.
        return w;
    }();
    return windows;
}

TfrmARInvoices::TfrmARInvoices(store::DatabasePtr db, QWidget *parent)
    : TfrmARInvoices(salesInvoiceListWindows(), std::move(db), parent)
{ }

TfrmARInvoices::TfrmARInvoices(
    const InvoiceListWindows &windows, store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(invoiceList(windows), std::move(db), parent)
    , tblARInv(table())
    , dsARInv(dataSource)
    , windows_(windows)
{
    updateCommands();
}

TfrmARInvoicesFilter *TfrmARInvoices::filterDialog()
{
    // The cast is unchecked: a family whose makeFilterDialog returns another type must not be
    // asked through this method. The same holds for findDialog.
    return static_cast<TfrmARInvoicesFilter *>(core::DocumentListWindow::filterDialog());
}

TfrmARInvoicesFind *TfrmARInvoices::findDialog()
{
    return static_cast<TfrmARInvoicesFind *>(core::DocumentListWindow::findDialog());
}

void TfrmARInvoices::mnuPrintInvoiceClick()
{
    if (tblARInv->isEmpty())
        return;
    // The key is taken before the dialog runs. The list is reread only when printDocuments returns
    // true, so that changes to the stored invoices, such as the printed mark, appear.
    const qint64 id = tblARInv->fieldByName(windows_.keyField)->asLargeInt();
    // The printing dialog's single-invoice mode.
    if (core::printDocuments(windows_.printName, id))
        tblARInv->refresh();
}

void TfrmARInvoices::mnuPrintAllClick()
{
    // Passes no key, in contrast to the single-invoice call above, and needs no current row, so
    // there is no test for an empty list.
    if (core::printDocuments(windows_.printName))
        tblARInv->refresh();
}

void TfrmARInvoices::mnuPrintSetupClick()
{
    // A family without a setup dialog of its own: the command does nothing.
    if (windows_.setupName.isEmpty())
        return;
    if (std::unique_ptr<QDialog> dialog = makePrintDialog(windows_.setupName))
        ui::exec(*dialog);
}

// Goes from the current invoice to its party, either in the party's own editor or in the party
// list placed on that record. An empty list or an invoice without a party ends it quietly.
void TfrmARInvoices::mnuCustomerClick()
{
    if (tblARInv->isEmpty())
        return;
    const store::Field *customer = tblARInv->fieldByName(windows_.partyKey);
    if (customer->isNull())
        return;
    const core::ModuleContext *ctx = context();
    // Asked before any window is looked up or made, so a refusal leaves no party window behind.
    if (ctx && !ctx->checkSecurity(windows_.partyRight, windows_.partyDescription))
        return;
    ui::Hourglass hourglass;
    // A family that shows the party's own editor: opened on the party, shown only when found.
    if (!windows_.partyEditorOpener.isEmpty()) {
        core::registry().openDocument(
            windows_.partyEditorOpener, QString(), customer->asLargeInt());
        return;
    }
    QWidget *window = core::findOrCreateWindow(windows_.partyListName);
    if (!window) {
        core::notAvailable();
        return;
    }
    // The customer list as the main menu opens it, then put on the invoice's customer.
    core::ignoringErrors([&] {
        // A list window found already open may still carry a filter that hides the wanted
        // customer, so it is reset before the search. Should the reset fail, the error is dropped
        // and the search still takes place.
        core::resetListFilter(
            window, windows_.partyFilterName, QStringLiteral("tbl") + windows_.partyTable);
    });
    // Placed on the record first and shown afterwards, so the window comes up with the party
    // already current.
    core::windowAs<core::DocumentList>(window, "DocumentList")
        .locateDocument(customer->asLargeInt());
    core::restoreAndShow(window);
}

void TfrmARInvoices::mnuPaymentsClick()
{
    if (tblARInv->isEmpty())
        return;
    // Hands over the list's table itself, not just a key, so the receipts window depends on this
    // list's table.
    TfrmARInvoicePayments::showFor(windows_, database(), tblARInv);
}

void TfrmARInvoices::closeEvent(QCloseEvent *event)
{
    // The receipts window was given this list's table, so it is closed first. It is looked up by
    // form name, and nothing happens when none exists. The base class then handles the list's own
    // closing.
    if (auto *payments = ui::formRegistry().find<TfrmARInvoicePayments>(windows_.paymentsName))
        payments->close();
    core::DocumentListWindow::closeEvent(event);
}

void registerInvoiceListWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARInvoices"), [ctx]() -> QWidget * {
        // The company is asked for when the factory runs, not at registration, so a new list gets
        // the database the context holds at that moment.
        auto *list = new TfrmARInvoices(ctx->company());
        list->setContext(ctx);
        return list;
    });
}

} // namespace sales
