/*
 * Supplies the vendor table, field names and wording that turn the general party document search
 * into one for payable invoices. The searching itself is left to the base class.
 */
#include "payables/APInvoicesFindForm.h"

namespace payables {

namespace {

    core::PartyFindWords invoiceFind()
    {
        core::PartyFindWords w;
        w.formName = QStringLiteral("frmAPInvoicesFind");
        w.caption = QStringLiteral("应付单据 查询");
        w.partyTable = QStringLiteral("Vendor");
        w.partyKey = QStringLiteral("VendorID");
        w.partyNo = QStringLiteral("VendorNo");
        w.partyName = QStringLiteral("VendorName");
        w.partyLabel = QStringLiteral("供应商:");
        w.partyNumberWord = QStringLiteral("供应商编号");
        w.partyAloneNotFound = QStringLiteral("单据未找到对于 ");
        return w;
    }

} // namespace

// The base is constructed first and makes the controls; these members only point at them under
// names for this form.
TfrmAPInvoicesFind::TfrmAPInvoicesFind(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : core::PartyDocumentFind(invoiceFind(), std::move(db), list, parent)
    , editVendor(partyEdit())
    , editInvoice(numberEdit())
    , cboVendor(partyCombo())
{ }

} // namespace payables
