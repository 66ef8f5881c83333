#include "sales/ARInvoicesForm.h"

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
    core::DocumentEditor *makeEditor()
    {
        QWidget *window = core::createWindow(u"frmARInvoice");
        if (!window) {
            core::notAvailable();
            return nullptr;
        }
        auto *editor = dynamic_cast<core::DocumentEditor *>(window);
        if (!editor) {
            delete window;
            core::notAvailable();
        }
        return editor;
    }

    void showNewInvoice()
    {
        if (core::DocumentEditor *editor = makeEditor())
            core::showPrepared(editor, [](core::DocumentEditor &e) { e.newDocument(); });
    }

    void showInvoice(const store::DatabasePtr &db, qint64 id)
    {
        // Read as stored: a time-sheet invoice is never opened for editing.
        store::Statement st = db->prepare(
            QStringLiteral("SELECT TimeInvoice, InvoiceNo FROM ARInv WHERE ARInvoiceID = ?"));
        st.bind(1, id);
        if (st.step() && st.column(0).toBool())
            throw ui::UserError(QStringLiteral("无法编辑单据 ") + quoted(st.column(1).toString())
                + QStringLiteral("...") + QStringLiteral("\r")
                + QStringLiteral("通过时间表自动创建的单据不能编辑"));
        const core::Registry &registry = core::registry();
        if (registry.hasDocumentOpener(QStringLiteral("销售"), QStringLiteral("单据"))) {
            registry.openDocument(QStringLiteral("销售"), QStringLiteral("单据"), id);
            return;
        }
        if (core::DocumentEditor *editor = makeEditor())
            core::showPrepared(
                editor, [id](core::DocumentEditor &e) { return e.openDocument(id); });
    }

    // The posting dialog as the sales module offers it; nothing when none is registered.
    std::unique_ptr<core::PostingDialog> makePostDialog()
    {
        std::unique_ptr<QWidget> window(core::createWindow(u"frmARInvoicesPost"));
        auto *dialog = dynamic_cast<core::PostingDialog *>(window.get());
        if (!dialog)
            return nullptr;
        window.release();
        return std::unique_ptr<core::PostingDialog>(dialog);
    }

    void prepareInvoices(store::Table &invoices, core::DocumentListWindow &list)
    {
        addInvoiceListFields(invoices, list.lookupTable(QStringLiteral("Customer")));
        invoices.fieldByName(QStringLiteral("Printed"))->hooks.getText
            = [](const store::Field &f, bool) {
                  return f.asBool() ? QStringLiteral("是") : QStringLiteral("否");
              };
    }

    template <void (TfrmARInvoices::*handler)()> void run(core::DocumentListWindow &list)
    {
        (static_cast<TfrmARInvoices &>(list).*handler)();
    }

    core::DocumentListFamily invoiceList()
    {
        core::DocumentListFamily f;
        f.formName = QStringLiteral("frmARInvoices");
        f.caption = QStringLiteral("销售单据");
        f.helpContext = 220;
        f.size = QSize(760, 420);
        f.table = QStringLiteral("ARInv");
        f.tableName = QStringLiteral("tblARInv");
        f.dataSourceName = QStringLiteral("dsARInv");
        f.keyField = QStringLiteral("ARInvoiceID");
        f.lineTables = { QStringLiteral("ARInvDet") };
        f.index = QStringLiteral("InvoiceDateInvoiceNoDESC");
        f.dateField = QStringLiteral("InvoiceDate");
        f.prepareTable = &prepareInvoices;
        f.storedFieldsFilter = true;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        f.columns = {
            ui::GridColumn(QStringLiteral("InvoiceDate"), QStringLiteral("日期"), 90),
            ui::GridColumn(QStringLiteral("Age"), QStringLiteral("票龄"), 40).withAlignment(right),
            ui::GridColumn(QStringLiteral("CustomerNo"), QStringLiteral("客户编号"), 70),
            ui::GridColumn(QStringLiteral("CustomerName"), QStringLiteral("客户名称"), 160),
            ui::GridColumn(QStringLiteral("InvoiceNo"), QStringLiteral("单据编号"), 70),
            ui::GridColumn(
                QStringLiteral("InvoiceAmount"), QStringLiteral("单据金额"), 90, kListAmountFormat)
                .withAlignment(right),
            ui::GridColumn(
                QStringLiteral("Owing"), QStringLiteral("未收金额"), 90, kListAmountFormat)
                .withAlignment(right),
            ui::GridColumn(QStringLiteral("Printed"), QStringLiteral("打印"), 36)
                .withAlignment(Qt::AlignCenter),
            ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("期间"), 60),
            ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 36)
                .withAlignment(Qt::AlignCenter),
        };
        f.sorts = { { QStringLiteral("mnuSortDate"), QStringLiteral("日期(&D)"),
                        QStringLiteral("InvoiceDateInvoiceNoDESC"), {}, {} },
            { QStringLiteral("mnuSortNumber"), QStringLiteral("编号(&I)"),
                QStringLiteral("InvoiceNo"), {}, {} } };
        f.outstanding = true;
        f.outstandingMark = QStringLiteral("未收");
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
        printSetup.visible = false;
        core::ListCommand customer
            = core::ListCommand(QStringLiteral("mnuCustomer"), QStringLiteral("客户(&C)"),
                QStringLiteral("客户"), &run<&TfrmARInvoices::mnuCustomerClick>);
        customer.popupName = QStringLiteral("popCustomer");
        core::ListCommand payments
            = core::ListCommand(QStringLiteral("mnuPayments"), QStringLiteral("收款单(&P)"),
                QStringLiteral("收款单"), &run<&TfrmARInvoices::mnuPaymentsClick>);
        payments.popupName = QStringLiteral("popPayments");
        f.commands = { printInvoice, printAll, printSetup, customer, payments };
        for (core::ListCommand &c : core::contactCommands(QStringLiteral("CustomerName")))
            f.commands.push_back(std::move(c));

        f.helpMenuText = QStringLiteral("销售单据 帮助(&H)");
        f.helpCaption = QStringLiteral("销售单据 帮助");
        f.helpText = QStringLiteral("销售单据：在这里您既可以填写您的商品销售单据也可以填写一切您需"
                                    "要的应收帐单据如：维修费、"
                                    "服务费等。");

        f.showNew
            = [](const store::DatabasePtr &, const core::ModuleContext *) { showNewInvoice(); };
        f.showDocument = [](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *) {
            showInvoice(db, id);
        };
        f.newUnderHourglass = true;

        f.deleteQuestion = [](const store::Dataset &invoice) {
            return QStringLiteral("删除单据 ") + quoted(number(invoice)) + QStringLiteral("?");
        };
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

        f.filterDialogName = QStringLiteral("frmARInvoicesFilter");
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARInvoicesFilter(list.database(), &list);
        };
        f.findDialogName = QStringLiteral("frmARInvoicesFind");
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARInvoicesFind(list.database(), &list);
        };
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            InvoiceListView view;
            view.index = list.table()->indexName();
            view.filterText = list.filterText();
            view.condition = list.filterCondition();
            view.filtered = list.table()->filtered();
            view.outstanding = list.isOutstanding();
            return std::make_unique<TrptARInvoices>(list.database(), view);
        };
        f.makePostDialog = [](const store::DatabasePtr &) { return makePostDialog(); };
        f.postingLocks = invoicePostingLocks();
        f.afterPosting = [](const store::DatabasePtr &db) { ledger::TfrmJVsPost::offer(db); };
        return f;
    }

    // The invoice printing dialog of the sales module, or nothing (after the not-yet-available
    // box) when none is registered.
    std::unique_ptr<QDialog> makePrintDialog(const char *formName)
    {
        std::unique_ptr<QWidget> window(core::createWindow(QString::fromLatin1(formName)));
        auto *dialog = qobject_cast<QDialog *>(window.get());
        if (!dialog) {
            core::notAvailable();
            return nullptr;
        }
        window.release();
        return std::unique_ptr<QDialog>(dialog);
    }

} // namespace

TfrmARInvoices::TfrmARInvoices(store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(invoiceList(), std::move(db), parent)
    , tblARInv(table())
    , dsARInv(dataSource)
{
    updateCommands();
}

TfrmARInvoicesFilter *TfrmARInvoices::filterDialog()
{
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
    const qint64 id = tblARInv->fieldByName(QStringLiteral("ARInvoiceID"))->asLargeInt();
    // The printing dialog's single-invoice mode.
    if (core::printDocuments(u"frmARInvoicesPrint", id))
        tblARInv->refresh();
}

void TfrmARInvoices::mnuPrintAllClick()
{
    if (core::printDocuments(u"frmARInvoicesPrint"))
        tblARInv->refresh();
}

void TfrmARInvoices::mnuPrintSetupClick()
{
    if (std::unique_ptr<QDialog> dialog = makePrintDialog("frmARInvoiceSetup"))
        ui::exec(*dialog);
}

void TfrmARInvoices::mnuCustomerClick()
{
    if (tblARInv->isEmpty())
        return;
    const store::Field *customer = tblARInv->fieldByName(QStringLiteral("CustomerID"));
    if (customer->isNull())
        return;
    const core::ModuleContext *ctx = context();
    if (ctx && !ctx->checkSecurity(QStringLiteral("Customers"), QStringLiteral("客户")))
        return;
    ui::Hourglass hourglass;
    QWidget *window = core::findOrCreateWindow(u"frmCustomers");
    if (!window) {
        core::notAvailable();
        return;
    }
    // The customer list as the main menu opens it, then put on the invoice's customer.
    core::ignoringErrors([&] {
        core::resetListFilter(window, u"frmCustomersFilter", QStringLiteral("tblCustomer"));
    });
    core::windowAs<core::DocumentList>(window, "DocumentList")
        .locateDocument(customer->asLargeInt());
    core::restoreAndShow(window);
}

void TfrmARInvoices::mnuPaymentsClick()
{
    if (tblARInv->isEmpty())
        return;
    TfrmARInvoicePayments::showFor(database(), tblARInv);
}

void TfrmARInvoices::closeEvent(QCloseEvent *event)
{
    if (auto *payments
        = ui::formRegistry().find<TfrmARInvoicePayments>(QStringLiteral("frmARInvoicePayments")))
        payments->close();
    core::DocumentListWindow::closeEvent(event);
}

void registerInvoiceListWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARInvoices"), [ctx]() -> QWidget * {
        auto *list = new TfrmARInvoices(ctx->company());
        list->setContext(ctx);
        return list;
    });
}

} // namespace sales
