#include "sales/ARInvoicePaymentsForm.h"

#include "sales/InvoiceListWindows.h"

#include "report/Format.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/FormRegistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace sales {

namespace {

    const QString kPaymentAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

} // namespace

TfrmARInvoicePayments::TfrmARInvoicePayments(
    store::DatabasePtr db, store::Table *invoices, QWidget *parent)
    : TfrmARInvoicePayments(salesInvoiceListWindows(), std::move(db), invoices, parent)
{ }

TfrmARInvoicePayments::TfrmARInvoicePayments(const InvoiceListWindows &family,
    store::DatabasePtr db, store::Table *invoices, QWidget *parent)
    : ui::ListForm(family.paymentsName, parent)
    , invoices_(invoices)
    , family_(family)
{
    setFreeOnClose(true);
    tblARPmt = new store::Table(db, family.paymentTable, this);
    tblARPmt->setObjectName(QStringLiteral("tbl") + family.paymentTable);
    tblARPmt->setReadOnly(true);

    tblARInvPmt = new store::Table(db, family.appliedTable, this);
    tblARInvPmt->setObjectName(QStringLiteral("tbl") + family.appliedTable);
    tblARInvPmt->setReadOnly(true);
    const struct
    {
        const char *name;
        store::FieldType type;
        int size;
    } receiptFields[] = {
        { "ChequeNo", store::FieldType::Text, 8 },
        { "PaymentDate", store::FieldType::Date, 0 },
        { "ChequeAmount", store::FieldType::Currency, 0 },
    };
    for (const auto &f : receiptFields) {
        const QString name = QString::fromLatin1(f.name);
        tblARInvPmt->addLookupField(name, f.type, f.size, QStringLiteral("PaymentID"), tblARPmt,
            QStringLiteral("PaymentID"), name);
    }
    tblARInvPmt->fieldByName(QStringLiteral("PaymentDate"))->hooks.getText
        = [](const store::Field &f, bool) {
              return report::displayText(f.value(), QStringLiteral("yyyy mmm dd"));
          };
    if (invoices)
        tblARInvPmt->setMasterSource(invoices, family.keyField, family.keyField);

    dsARInvPmt = new ui::DataSource(tblARInvPmt, this);
    dsARInvPmt->setObjectName(QStringLiteral("ds") + family.appliedTable);
    DBGrid1 = new ui::DbGrid(dsARInvPmt, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("ChequeNo"), QStringLiteral("编号"), 70),
        ui::GridColumn(QStringLiteral("PaymentDate"), QStringLiteral("收款日期"), 90),
        ui::GridColumn(
            QStringLiteral("PaymentAmount"), QStringLiteral("收款金额"), 90, kPaymentAmountFormat)
            .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
        ui::GridColumn(
            QStringLiteral("ChequeAmount"), QStringLiteral("总金额"), 90, kPaymentAmountFormat)
            .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
    });
    setListGrid(DBGrid1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);
    resize(370, 160);

    tblARPmt->open();
    tblARInvPmt->open();
    if (invoices) {
        connect(
            invoices, &store::Dataset::currentChanged, this, &TfrmARInvoicePayments::renewCaption);
        connect(invoices, &store::Dataset::dataReset, this, &TfrmARInvoicePayments::renewCaption);
    }
    connect(tblARInvPmt, &store::Dataset::dataReset, this, &TfrmARInvoicePayments::renewCaption);
    renewCaption();
}

TfrmARInvoicePayments::~TfrmARInvoicePayments()
{
    // The rows no longer follow a list that may be going too.
    if (tblARInvPmt)
        tblARInvPmt->clearMasterSource();
}

void TfrmARInvoicePayments::renewCaption()
{
    QString number;
    if (invoices_ && invoices_->isOpen() && !invoices_->isEmpty())
        number = invoices_->fieldByName(QStringLiteral("InvoiceNo"))->asString();
    setWindowTitle(family_.paymentsCaption + number);
}

TfrmARInvoicePayments *TfrmARInvoicePayments::showFor(
    const store::DatabasePtr &db, store::Table *invoices)
{
    return showFor(salesInvoiceListWindows(), db, invoices);
}

TfrmARInvoicePayments *TfrmARInvoicePayments::showFor(
    const InvoiceListWindows &family, const store::DatabasePtr &db, store::Table *invoices)
{
    auto *window = ui::formRegistry().find<TfrmARInvoicePayments>(family.paymentsName);
    if (!window)
        window = new TfrmARInvoicePayments(family, db, invoices);
    QWidget *list = invoices ? qobject_cast<QWidget *>(invoices->parent()) : nullptr;
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.right() - window->frameGeometry().width() + 1, area.top());
    }
    window->show();
    window->raise();
    if (list)
        list->activateWindow();
    return window;
}

} // namespace sales
