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

    constexpr int kReconciledColumn = 7;
    const QString kReceiptListAmountFormat = QStringLiteral("#,###,##0.00#");

    QString chequeNo(const store::Dataset &receipt)
    {
        return receipt.fieldByName(QStringLiteral("ChequeNo"))->asString();
    }

    void prepareReceipts(store::Table &receipts, core::DocumentListWindow &list)
    {
        addReceiptListFields(receipts, list.lookupTable(QStringLiteral("Customer")));
        receipts.fieldByName(QStringLiteral("Reconciled"))->hooks.getText
            = [](const store::Field &f, bool) {
                  return f.asBool() ? QStringLiteral("Yes") : QStringLiteral("No");
              };
    }

    template <void (TfrmARPayments::*handler)()> void runReceipt(core::DocumentListWindow &list)
    {
        (static_cast<TfrmARPayments &>(list).*handler)();
    }

    bool receiptHasText(const core::DocumentListWindow &list, const char *field)
    {
        return !list.table()->isEmpty()
            && !list.table()->fieldByName(QString::fromLatin1(field))->asString().isEmpty();
    }

    std::unique_ptr<core::PostingDialog> makeReceiptPostDialog(const store::DatabasePtr &db)
    {
        return std::make_unique<TfrmARPaymentsPost>(db);
    }

    core::DocumentListFamily receiptList()
    {
        core::DocumentListFamily f;
        f.formName = QStringLiteral("frmARPayments");
        f.caption = QStringLiteral("收款单");
        f.helpContext = 230;
        f.size = QSize(680, 420);
        f.table = QStringLiteral("ARPmt");
        f.tableName = QStringLiteral("tblARPmt");
        f.dataSourceName = QStringLiteral("dsARPmt");
        f.keyField = QStringLiteral("PaymentID");
        f.lineTables = { QStringLiteral("ARInvPmt") };
        f.index = QStringLiteral("PaymentDateChequeNoDESC");
        f.dateField = QStringLiteral("PaymentDate");
        f.prepareTable = &prepareReceipts;
        f.storedFieldsFilter = true;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        f.columns = {
            ui::GridColumn(QStringLiteral("PaymentDate"), QStringLiteral("日期"), 90),
            ui::GridColumn(QStringLiteral("ChequeNo"), QStringLiteral("收款单号"), 70),
            ui::GridColumn(QStringLiteral("ChequeAmount"), QStringLiteral("已收款金额"), 100,
                kReceiptListAmountFormat)
                .withAlignment(right),
            ui::GridColumn(QStringLiteral("CustomerNo"), QStringLiteral("客户编号"), 70),
            ui::GridColumn(QStringLiteral("CustomerName"), QStringLiteral("客户名称"), 160),
            ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("月份"), 60),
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
        reconciled.visible = false;
        reconciled.popupName = QStringLiteral("popReconciled");
        core::ListCommand customer(QStringLiteral("mnuCustomer"), QStringLiteral("客户(&C)"),
            QStringLiteral("客户"), &runReceipt<&TfrmARPayments::mnuCustomerClick>);
        customer.popupName = QStringLiteral("popCustomer");
        core::ListCommand dial(QStringLiteral("popDial"), QString(), QStringLiteral("电话"),
            &runReceipt<&TfrmARPayments::popDialClick>);
        dial.enabled = [](const core::DocumentListWindow &l) { return receiptHasText(l, "Phone"); };
        core::ListCommand mail(QStringLiteral("popEMail"), QString(), QStringLiteral("E-Mail"),
            &runReceipt<&TfrmARPayments::popEMailClick>);
        mail.enabled = [](const core::DocumentListWindow &l) { return receiptHasText(l, "EMail"); };
        f.commands = { reconciled, customer, dial, mail };

        f.helpMenuText = QStringLiteral("收款单 帮助(&H)");
        f.helpCaption = QStringLiteral("收款冲帐 帮助");
        f.helpText = QStringLiteral(
            "收款冲帐：只要您销售商品或并收到了钱结了帐，您就可以填写收款结帐记录了。");

        f.showNew = [](const store::DatabasePtr &db, const core::ModuleContext *context) {
            TfrmARPayment::showNew(db, context);
        };
        f.showDocument
            = [](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context) {
                  TfrmARPayment::showPayment(db, id, context);
              };
        f.newUnderHourglass = true;

        f.deleteQuestion = [](const store::Dataset &receipt) {
            return QStringLiteral("删除收款单 '") + chequeNo(receipt) + QStringLiteral("'?");
        };
        f.postedRefusal = [](const store::Dataset &receipt) {
            return QStringLiteral("无法删除收款单 '") + chequeNo(receipt) + QStringLiteral("'")
                + QStringLiteral("...") + QStringLiteral("\r") + QStringLiteral("该凭证已经登帐");
        };

        f.filterDialogName = QStringLiteral("frmARPaymentsFilter");
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARPaymentsFilter(list.database(), &list);
        };
        f.findDialogName = QStringLiteral("frmARPaymentsFind");
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARPaymentsFind(list.database(), &list);
        };
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            InvoiceListView view;
            view.index = list.table()->indexName();
            view.filterText = list.filterText();
            view.condition = list.filterCondition();
            view.filtered = list.table()->filtered();
            view.outstanding = list.isOutstanding();
            return std::make_unique<TrptARPayments>(list.database(), view);
        };
        f.makePostDialog = &makeReceiptPostDialog;
        f.postingLocks = receiptPostingLocks();
        f.afterPosting = [](const store::DatabasePtr &db) { ledger::TfrmJVsPost::offer(db); };
        return f;
    }

} // namespace

TfrmARPayments::TfrmARPayments(store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(receiptList(), std::move(db), parent)
    , tblARPmt(table())
    , dsARPmt(dataSource)
{
    // The menu's caption as the program has always shown it.
    mnuRefresh->setText(QStringLiteral("刷新&R)"));
    DBGrid1->setColumnHidden(kReconciledColumn, true);
    updateCommands();
}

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
    const qint64 id = tblARPmt->fieldByName(QStringLiteral("PaymentID"))->asLargeInt();
    {
        store::Transaction tx(*database());
        store::Statement st = database()->prepare(
            QStringLiteral("UPDATE ARPmt SET Reconciled = CASE WHEN Reconciled = 1 THEN 0"
                           " ELSE 1 END WHERE PaymentID = ?"));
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
    const store::Field *customer = tblARPmt->fieldByName(QStringLiteral("CustomerID"));
    if (customer->isNull())
        return;
    const core::ModuleContext *ctx = context();
    if (ctx && !ctx->checkSecurity(QStringLiteral("Customers"), QStringLiteral("客户")))
        return;
    ui::Hourglass hourglass;
    if (!core::registry().openDocument(
            QStringLiteral("Customer"), QString(), customer->asLargeInt()))
        core::notAvailable();
}

void TfrmARPayments::popDialClick()
{
    if (tblARPmt->isEmpty())
        return;
    const QString phone = tblARPmt->fieldByName(QStringLiteral("Phone"))->asString();
    if (phone.isEmpty())
        return;
    ui::dial(tblARPmt->fieldByName(QStringLiteral("CustomerName"))->asString(), phone);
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
