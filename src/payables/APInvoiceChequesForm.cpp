/*
 * Adapts the shared applied-payments window to payables: chequeWords names the tables, fields and
 * captions, and the base window does the work. showFor reuses the open window or creates one, then
 * places it beside the invoice list.
 */
#include "payables/APInvoiceChequesForm.h"

#include "ui/FormRegistry.h"

namespace payables {

namespace {

    core::AppliedPaymentsWords chequeWords()
    {
        core::AppliedPaymentsWords w;
        w.formName = QStringLiteral("frmAPInvoiceCheques");
        w.captionPrefix = QStringLiteral("付款冲帐属于单据 ");
        w.documentKey = QStringLiteral("APInvoiceID");
        w.appliedTable = QStringLiteral("APInvChq");
        w.paymentTable = QStringLiteral("APCheq");
        w.paymentKey = QStringLiteral("ChequeID");
        w.numberField = QStringLiteral("ChequeNo");
        w.numberSize = 10;
        w.dateField = QStringLiteral("ChequeDate");
        w.amountField = QStringLiteral("ChequeAmount");
        w.numberCaption = QStringLiteral("支票编号");
        w.dateCaption = QStringLiteral("日期");
        w.appliedCaption = QStringLiteral("支付款结算");
        w.amountCaption = QStringLiteral("支票金额");
        return w;
    }

} // namespace

// The two table members are plain aliases of tables the base has already set up when they are
// initialised.
TfrmAPInvoiceCheques::TfrmAPInvoiceCheques(
    store::DatabasePtr db, store::Table *invoices, QWidget *parent)
    : core::AppliedPaymentsWindow(chequeWords(), std::move(db), invoices, parent)
    , tblAPInvChq(appliedTable())
    , tblAPCheq(paymentTable())
{ }

TfrmAPInvoiceCheques *TfrmAPInvoiceCheques::showFor(
    const store::DatabasePtr &db, store::Table *invoices)
{
    // The lookup goes by the same form name that chequeWords sets; the two must stay equal, or a
    // second window would be made.
    auto *window
        = ui::formRegistry().find<TfrmAPInvoiceCheques>(QStringLiteral("frmAPInvoiceCheques"));
    if (!window)
        window = new TfrmAPInvoiceCheques(db, invoices);
    showBesideList(window, invoices);
    return window;
}

} // namespace payables
