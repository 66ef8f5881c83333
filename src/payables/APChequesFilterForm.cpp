/*
 * Describes the cheque list's filter to the shared filter dialog and gives typed access to its two
 * choices. The criteria are built once, in the constructor, and the methods reach the choices by
 * position, 0 for currency and 1 for vendor.
 */
#include "payables/APChequesFilterForm.h"

#include <QComboBox>

namespace payables {

namespace {

    core::FilterCriteria chequeCriteria()
    {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmAPChequesFilter");
        c.caption = QStringLiteral("付款单 筛选");

        core::FilterChoice currency;
        currency.name = QStringLiteral("cboCurrency");
        currency.label = QStringLiteral("货币:");
        currency.query = QStringLiteral(
            "SELECT CurrencyID, CurrencyName FROM Currency ORDER BY CurrencyName, CurrencyID");
        // The cheques of the vendors in the currency, asked inside the list's own query so a
        // filtered list stays paged. A void cheque has no vendor and no currency.
        currency.condition = [](const QVariant &key) {
            // The key travels as a value for the placeholder and is not pasted into the SQL text.
            return store::FilterSql {
                QStringLiteral("\"VendorID\" IN (SELECT \"VendorID\" FROM \"Vendor\" WHERE "
                               "\"CurrencyID\" = ?)"),
                { key.toLongLong() }
            };
        };

        core::FilterChoice vendor;
        vendor.name = QStringLiteral("cboVendor");
        vendor.label = QStringLiteral("供应商:");
        vendor.field = QStringLiteral("VendorID");
        vendor.query = QStringLiteral(
            "SELECT VendorID, VendorName FROM Vendor ORDER BY VendorName, VendorID");

        // This order sets the positions used with choiceBox, chosenKey and choose below; swapping
        // the two would make SelectedVendorID return a currency.
        c.choices = { currency, vendor };
        c.postedTitle = QStringLiteral("登帐");
        c.postedNoClause = QStringLiteral("(Posted <> true)");
        return c;
    }

    // Folds an invalid key, 0 and negative keys into 0, so -1 gives 0 and 7 gives 7.
    qint64 positive(const QVariant &key)
    {
        return key.isValid() && key.toLongLong() > 0 ? key.toLongLong() : 0;
    }

} // namespace

TfrmAPChequesFilter::TfrmAPChequesFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(chequeCriteria(), std::move(db), list, parent)
    , cboCurrency(choiceBox(0))
    , cboVendor(choiceBox(1))
{ }

qint64 TfrmAPChequesFilter::SelectedVendorID() const
{
    return positive(chosenKey(1));
}

qint64 TfrmAPChequesFilter::SelectedCurrencyID() const
{
    return positive(chosenKey(0));
}

void TfrmAPChequesFilter::SetVendorID(qint64 vendorId)
{
    choose(1, vendorId);
}

} // namespace payables
