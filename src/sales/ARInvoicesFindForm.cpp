/*
 * Words the find dialog of an invoice list from its family's description and leaves the finding to
 * core::PartyDocumentFind. The sales constructor delegates to the family one. The public edit and
 * combo members are further names for the base dialog's own widgets, so the base must be
 * constructed before they are set.
 */
#include "sales/ARInvoicesFindForm.h"

#include "sales/InvoiceListWindows.h"

namespace sales {

namespace {

    core::PartyFindWords invoiceFind(const InvoiceListWindows &w)
    {
        core::PartyFindWords words;
        words.formName = w.findName;
        words.caption = w.findCaption;
        words.partyTable = w.partyTable;
        words.partyKey = w.partyKey;
        words.partyNo = w.partyNo;
        words.partyName = w.partyName;
        words.partyLabel = w.partyLabel;
        words.partyNumberWord = w.partyNumberWord;
        words.partyAloneNotFound = QStringLiteral("单据为找到对于 ");
        return words;
    }

} // namespace

TfrmARInvoicesFind::TfrmARInvoicesFind(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : TfrmARInvoicesFind(salesInvoiceListWindows(), std::move(db), list, parent)
{ }

TfrmARInvoicesFind::TfrmARInvoicesFind(const InvoiceListWindows &family, store::DatabasePtr db,
    core::DocumentListWindow *list, QWidget *parent)
    : core::PartyDocumentFind(invoiceFind(family), std::move(db), list, parent)
    , editCustomer(partyEdit())
    , editInvoice(numberEdit())
    , cboCustomer(partyCombo())
{ }

} // namespace sales
