#include "sales/ARPaymentsFilterForm.h"

#include <QComboBox>

namespace sales {

namespace {

    core::FilterCriteria receiptCriteria()
    {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmARPaymentsFilter");
        c.caption = QStringLiteral("收款结帐 筛选");
        core::FilterChoice currency;
        currency.name = QStringLiteral("cboCurrency");
        currency.label = QStringLiteral("货币:");
        currency.query = QStringLiteral(
            "SELECT CurrencyID, CurrencyName FROM Currency ORDER BY CurrencyName, CurrencyID");
        // Asked of the customers inside the list's own query, so the list stays paged.
        currency.condition = [](const QVariant &key) {
            return store::FilterSql { QStringLiteral(
                                          "\"CustomerID\" IN (SELECT \"CustomerID\" FROM "
                                          "\"Customer\" WHERE \"CurrencyID\" = ?)"),
                { key.toLongLong() } };
        };
        core::FilterChoice customer;
        customer.name = QStringLiteral("cboCustomer");
        customer.label = QStringLiteral("客户:");
        customer.field = QStringLiteral("CustomerID");
        customer.query = QStringLiteral(
            "SELECT CustomerID, CustomerName FROM Customer ORDER BY CustomerName, CustomerID");
        // The customer's clause comes first in the filter text.
        c.choices = { customer, currency };
        c.postedTitle = QStringLiteral("登帐");
        c.postedYesClause = QStringLiteral("(Posted = true)");
        c.postedNoClause = QStringLiteral("(Posted <> true)");
        return c;
    }

} // namespace

TfrmARPaymentsFilter::TfrmARPaymentsFilter(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(receiptCriteria(), std::move(db), list, parent)
    , cboCurrency(choiceBox(1))
    , cboCustomer(choiceBox(0))
{ }

qint64 TfrmARPaymentsFilter::SelectedCustomerID() const
{
    const QVariant key = chosenKey(0);
    return key.isValid() && key.toLongLong() > 0 ? key.toLongLong() : 0;
}

qint64 TfrmARPaymentsFilter::SelectedCurrencyID() const
{
    const QVariant key = chosenKey(1);
    return key.isValid() && key.toLongLong() > 0 ? key.toLongLong() : 0;
}

void TfrmARPaymentsFilter::SetCustomerID(qint64 customerId)
{
    choose(0, customerId);
}

} // namespace sales
