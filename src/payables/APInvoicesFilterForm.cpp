/*
 * Describes the invoice list's filter as data and leaves building the dialog and its clause to the
 * base class. The selection methods then reach the boxes by their position in that description.
 */
#include "payables/APInvoicesFilterForm.h"

#include "core/PartyDocumentList.h"

#include <QComboBox>

namespace payables {

namespace {

    core::FilterCriteria invoiceCriteria()
    {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmAPInvoicesFilter");
        c.caption = QStringLiteral("应付单据 筛选");

        core::FilterChoice currency;
        currency.name = QStringLiteral("cboCurrency");
        currency.label = QStringLiteral("货币:");
        currency.query = QStringLiteral(
            "SELECT CurrencyID, CurrencyName FROM Currency ORDER BY CurrencyName, CurrencyID");
        // Currency belongs to the vendor and not to the invoice, so this choice carries a
        // condition through VendorID where the vendor choice names a field.
        currency.condition
            = core::partyCurrencyCondition(QStringLiteral("Vendor"), QStringLiteral("VendorID"));

        core::FilterChoice vendor;
        vendor.name = QStringLiteral("cboVendor");
        vendor.label = QStringLiteral("供应商:");
        vendor.field = QStringLiteral("VendorID");
        vendor.query = QStringLiteral(
            "SELECT VendorID, VendorName FROM Vendor ORDER BY VendorName, VendorID");

        // The order here fixes the indexes used below: 0 is currency and 1 is vendor. Reordering
        // means changing each choiceBox, chosenKey and choose call as well.
        c.choices = { currency, vendor };
        c.postedTitle = QStringLiteral("登帐");
        c.postedNoClause = QStringLiteral("(Posted <> true)");
        return c;
    }

    qint64 keyOrZero(const QVariant &key)
    {
        // An invalid variant, text that is no number and a negative key all give 0, so callers
        // test one value.
        return key.isValid() && key.toLongLong() > 0 ? key.toLongLong() : 0;
    }

} // namespace

TfrmAPInvoicesFilter::TfrmAPInvoicesFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(invoiceCriteria(), std::move(db), list, parent)
    , cboCurrency(choiceBox(0))
    , cboVendor(choiceBox(1))
{ }

qint64 TfrmAPInvoicesFilter::SelectedCurrencyID() const
{
    return keyOrZero(chosenKey(0));
}

qint64 TfrmAPInvoicesFilter::SelectedVendorID() const
{
    return keyOrZero(chosenKey(1));
}

void TfrmAPInvoicesFilter::SetVendorID(qint64 vendorId)
{
    choose(1, vendorId);
}

} // namespace payables
