/*
 * Assembles the cash-sale list, its filter, find dialog and report from shared cash-sale parts.
 * They all draw on cashSaleListWords(), which keeps their names and captions in agreement.
 * payListFamily takes the common family and replaces the three hooks that make the dialogs and the
 * report, so that the classes defined here are used. Registration covers the list directly and
 * calls separate functions for the editor and the posting.
 */
#include "sales/ARInvoicesPAYForm.h"

#include "core/ModuleContext.h"
#include "sales/ARInvoicePAYForm.h"
#include "store/Table.h"

namespace sales {

namespace {

    core::DocumentListFamily payListFamily()
    {
        core::DocumentListFamily f = cashSaleListFamily(cashSaleListWords());
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARInvoicesPAYFilter(list.database(), &list);
        };
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmARInvoicesPAYFind(list.database(), &list);
        };
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            InvoiceListView view;
            view.index = list.table()->indexName();
            view.filterText = list.filterText();
            view.condition = list.filterCondition();
            view.filtered = list.table()->filtered();
            view.outstanding = list.isOutstanding();
            // No date is passed, so the default argument applies and the report takes the current
            // date at the moment it is made.
            return std::make_unique<TrptARInvoicesPAY>(list.database(), view);
        };
        return f;
    }

} // namespace

TfrmARInvoicesPAY::TfrmARInvoicesPAY(store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(payListFamily(), std::move(db), parent)
    , tblARInvPAY(table())
{
    updateCommands();
}

// The two combo members rely on cashSaleFilterCriteria listing the customer first and the currency
// second.
TfrmARInvoicesPAYFilter::TfrmARInvoicesPAYFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(
        cashSaleFilterCriteria(cashSaleListWords()), std::move(db), list, parent)
    , cboCustomer(choiceBox(0))
    , cboCurrency(choiceBox(1))
{ }

TfrmARInvoicesPAYFind::TfrmARInvoicesPAYFind(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : CashSaleFind(cashSaleListWords(), std::move(db), list, parent)
{ }

TrptARInvoicesPAY::TrptARInvoicesPAY(
    const store::DatabasePtr &db, const InvoiceListView &view, QDate today)
    : CashSaleListReport(cashSaleListWords(), db, view, today)
{ }

void registerCashSaleWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    // The factory keeps the context pointer, so the context must live as long as this
    // registration.
    context.registerWindow(QStringLiteral("frmARInvoicesPAY"), [ctx]() -> QWidget * {
        auto *list = new TfrmARInvoicesPAY(ctx->company());
        list->setContext(ctx);
        return list;
    });
    registerCashSaleEditor(context);
    registerCashSalePosting(context);
}

} // namespace sales
