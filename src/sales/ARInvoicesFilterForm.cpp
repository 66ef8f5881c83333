/*
 * Builds an invoice list's filter dialog from the words of its invoice family and reads the chosen
 * keys back. invoiceCriteria turns the family into two choices and the base dialog is constructed
 * from them. The sales constructor delegates to the family one, so both take the same path.
 */
#include "sales/ARInvoicesFilterForm.h"

#include "core/PartyDocumentList.h"
#include "sales/InvoiceListWindows.h"

#include <QComboBox>

namespace sales {

namespace {

    core::FilterCriteria invoiceCriteria(const InvoiceListWindows &w)
    {
        core::FilterCriteria c;
        c.formName = w.filterName;
        c.caption = w.filterCaption;

        core::FilterChoice customer;
        customer.name = QStringLiteral("cbo") + w.partyTable;
        customer.label = w.partyLabel;
        customer.field = w.partyKey;
        // With the sales words this reads SELECT CustomerID, CustomerName FROM Customer ORDER BY
        // CustomerName, CustomerID; the key as second sort term keeps equal names in a fixed
        // order.
        customer.query = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2, %1")
                             .arg(w.partyKey, w.partyName, w.partyTable);

        core::FilterChoice currency;
        currency.name = QStringLiteral("cboCurrency");
        currency.label = QStringLiteral("金额:");
        currency.query = QStringLiteral(
            "SELECT CurrencyID, CurrencyName FROM Currency ORDER BY CurrencyName, CurrencyID");
        // The invoices of the customers in the currency, asked inside the list's own query.
        currency.condition = core::partyCurrencyCondition(w.partyTable, w.partyKey);

        // The order is relied on elsewhere: choiceBox, chosenKey and choose take 0 for the party
        // and 1 for the currency.
        c.choices = { customer, currency };
        c.postedNoClause = QStringLiteral("(Posted <> true)");
        return c;
    }

} // namespace

TfrmARInvoicesFilter::TfrmARInvoicesFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : TfrmARInvoicesFilter(salesInvoiceListWindows(), std::move(db), list, parent)
{ }

TfrmARInvoicesFilter::TfrmARInvoicesFilter(const InvoiceListWindows &family, store::DatabasePtr db,
    core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(invoiceCriteria(family), std::move(db), list, parent)
    , cboCustomer(choiceBox(0))
    , cboCurrency(choiceBox(1))
{ }

qint64 TfrmARInvoicesFilter::SelectedCustomerID() const
{
    // An invalid key, and a key of zero or below, both come back as 0.
    const QVariant key = chosenKey(0);
    return key.isValid() && key.toLongLong() > 0 ? key.toLongLong() : 0;
}

qint64 TfrmARInvoicesFilter::SelectedCurrencyID() const
{
    const QVariant key = chosenKey(1);
    return key.isValid() && key.toLongLong() > 0 ? key.toLongLong() : 0;
}

void TfrmARInvoicesFilter::SetCustomerID(qint64 customerId)
{
    choose(0, customerId);
}

} // namespace sales
