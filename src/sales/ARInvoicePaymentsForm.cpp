/*
 * Shows the receipts applied to an invoice by configuring the shared core::AppliedPaymentsWindow.
 * receiptWords turns an invoice family into that window's table names, fields and captions, and
 * the constructors pass the result to the base class. showFor reuses the family's open window or
 * makes one, then places it beside the list.
 */
#include "sales/ARInvoicePaymentsForm.h"

#include "sales/InvoiceListWindows.h"

#include "ui/FormRegistry.h"

namespace sales {

namespace {

    // The tables, document key, window name and caption come from the family, while the receipt
    // columns are fixed. A further family therefore needs a receipts table with PaymentID,
    // ChequeNo, PaymentDate and ChequeAmount.
    core::AppliedPaymentsWords receiptWords(const InvoiceListWindows &family)
    {
        core::AppliedPaymentsWords w;
        w.formName = family.paymentsName;
        w.captionPrefix = family.paymentsCaption;
        w.documentKey = family.keyField;
        w.appliedTable = family.appliedTable;
        w.paymentTable = family.paymentTable;
        w.paymentKey = QStringLiteral("PaymentID");
        w.numberField = QStringLiteral("ChequeNo");
        w.numberSize = 8;
        w.dateField = QStringLiteral("PaymentDate");
        w.amountField = QStringLiteral("ChequeAmount");
        w.numberCaption = QStringLiteral("编号");
        w.dateCaption = QStringLiteral("收款日期");
        w.appliedCaption = QStringLiteral("收款金额");
        w.amountCaption = QStringLiteral("总金额");
        return w;
    }

} // namespace

TfrmARInvoicePayments::TfrmARInvoicePayments(
    store::DatabasePtr db, store::Table *invoices, QWidget *parent)
    : TfrmARInvoicePayments(salesInvoiceListWindows(), std::move(db), invoices, parent)
{ }

// The members are shorthand for objects the base class provides, so they can be read only after
// the base constructor has run.
TfrmARInvoicePayments::TfrmARInvoicePayments(const InvoiceListWindows &family,
    store::DatabasePtr db, store::Table *invoices, QWidget *parent)
    : core::AppliedPaymentsWindow(receiptWords(family), std::move(db), invoices, parent)
    , tblARInvPmt(appliedTable())
    , tblARPmt(paymentTable())
    , dsARInvPmt(appliedSource())
    , DBGrid1(grid())
{ }

TfrmARInvoicePayments *TfrmARInvoicePayments::showFor(
    const store::DatabasePtr &db, store::Table *invoices)
{
    return showFor(salesInvoiceListWindows(), db, invoices);
}

TfrmARInvoicePayments *TfrmARInvoicePayments::showFor(
    const InvoiceListWindows &family, const store::DatabasePtr &db, store::Table *invoices)
{
    // The search goes by the family's window name, so each family name has its own window. A
    // window found here keeps the table it was made over.
    auto *window = ui::formRegistry().find<TfrmARInvoicePayments>(family.paymentsName);
    if (!window)
        window = new TfrmARInvoicePayments(family, db, invoices);
    showBesideList(window, invoices);
    return window;
}

} // namespace sales
