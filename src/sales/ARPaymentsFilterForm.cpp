/*
 * Describes the receipt list's filter dialog to its frame and reads the user's choices back.
 * receiptCriteria turns a ReceiptFamily into queries, labels and clauses before the base class is
 * built, so one dialog class serves several families. Control then lies with
 * core::FilterDialogBase; the methods here reach a combo by its position, 0 for the party and 1
 * for the currency.
 */
#include "sales/ARPaymentsFilterForm.h"

#include <QComboBox>

namespace sales {

namespace {

    core::FilterCriteria receiptCriteria(const ReceiptFamily &r)
    {
        const QString &party = r.tables.partyField;
        const QString &parties = r.tables.partyTable;
        core::FilterCriteria c;
        c.formName = r.filterName;
        c.caption = r.filterCaption;
        core::FilterChoice currency;
        currency.name = QStringLiteral("cboCurrency");
        currency.label = QStringLiteral("货币:");
        currency.query = QStringLiteral(
            "SELECT CurrencyID, CurrencyName FROM Currency ORDER BY CurrencyName, CurrencyID");
        // Asked of the parties inside the list's own query, so the list stays paged.
        currency.condition = [party, parties](const QVariant &key) {
            // For the party field CustomerID and the table Customer this reads "CustomerID" IN
            // (SELECT "CustomerID" FROM "Customer" WHERE "CurrencyID" = ?). The names are written
            // into the text; the chosen key travels beside it as the value for the question mark.
            return store::FilterSql {
                QStringLiteral("\"%1\" IN (SELECT \"%1\" FROM \"%2\" WHERE \"CurrencyID\" = ?)")
                    .arg(party, parties),
                { key.toLongLong() }
            };
        };
        core::FilterChoice customer;
        customer.name = QStringLiteral("cbo") + parties;
        customer.label = r.filterPartyLabel;
        customer.field = party;
        customer.query = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2, %1")
                             .arg(party, r.partyNameField, parties);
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
    : TfrmARPaymentsFilter(customerReceiptFamily(), std::move(db), list, parent)
{ }

// choiceBox takes a position in c.choices, so reordering that list means changing these numbers
// and those in the methods below.
TfrmARPaymentsFilter::TfrmARPaymentsFilter(const ReceiptFamily &receipts, store::DatabasePtr db,
    core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(receiptCriteria(receipts), std::move(db), list, parent)
    , cboCurrency(choiceBox(1))
    , cboCustomer(choiceBox(0))
{ }

// No choice gives an invalid key and comes back as 0, as does a key of 0 or less.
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
