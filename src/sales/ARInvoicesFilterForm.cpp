#include "sales/ARInvoicesFilterForm.h"

#include <QComboBox>

namespace sales {

namespace {

    core::FilterCriteria invoiceCriteria()
    {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmARInvoicesFilter");
        c.caption = QStringLiteral("销售单据 筛选");

        core::FilterChoice customer;
        customer.name = QStringLiteral("cboCustomer");
        customer.label = QStringLiteral("客户:");
        customer.field = QStringLiteral("CustomerID");
        customer.query = QStringLiteral(
            "SELECT CustomerID, CustomerName FROM Customer ORDER BY CustomerName, CustomerID");

        core::FilterChoice currency;
        currency.name = QStringLiteral("cboCurrency");
        currency.label = QStringLiteral("金额:");
        currency.query = QStringLiteral(
            "SELECT CurrencyID, CurrencyName FROM Currency ORDER BY CurrencyName, CurrencyID");
        // The invoices of the customers in the currency, asked of the customers inside the
        // list's own query, so a filtered list still reads only the rows it shows. An invoice
        // whose customer is gone has no currency and is not shown.
        currency.condition = [](const QVariant &key) {
            return store::FilterSql { QStringLiteral(
                                          "\"CustomerID\" IN (SELECT \"CustomerID\" FROM "
                                          "\"Customer\" WHERE \"CurrencyID\" = ?)"),
                { key.toLongLong() } };
        };

        c.choices = { customer, currency };
        c.postedNoClause = QStringLiteral("(Posted <> true)");
        return c;
    }

} // namespace

TfrmARInvoicesFilter::TfrmARInvoicesFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(invoiceCriteria(), std::move(db), list, parent)
    , cboCustomer(choiceBox(0))
    , cboCurrency(choiceBox(1))
{ }

qint64 TfrmARInvoicesFilter::SelectedCustomerID() const
{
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
