/*
 * Supplies the criteria for the filter dialog of the customer list or of a family sharing it, and
 * reads the user's choices back as typed values. The base class builds the boxes from a criteria
 * record; the constructor then gives the boxes their customer names and turns the base's posted
 * group into the suspended one. The accessors return an empty optional where nothing is chosen,
 * which callers such as the customer report can take over directly.
 */
#include "sales/CustomersFilterForm.h"

#include "core/TypeTree.h"
#include "sales/PartyWindows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

namespace sales {

namespace {

    core::FilterCriteria customerCriteria(const PartyWindows &w)
    {
        core::FilterCriteria c;
        c.formName = w.filterName;
        c.caption = w.filterCaption;
        // The order is fixed: positions 0, 1 and 2 are used again by choiceBox() in the
        // constructor and by chosenKey() in the accessors. A new choice in the middle would shift
        // them all.
        c.choices = {
            { QStringLiteral("cboSalesman"), QStringLiteral("销售员:"),
                QStringLiteral("SalesmanID"),
                QStringLiteral("SELECT SalesmanID, TRIM(COALESCE(FirstName, '') || ' ' || "
                               "COALESCE(LastName, '')) AS FullName FROM Salesman ORDER BY 2, 1"),
                {}, {} },
            { QStringLiteral("cbo") + w.typeKeyStem(), w.typeLabel, w.typeField,
                QStringLiteral("SELECT %1, TypeName FROM %2 ORDER BY TypeName, %1")
                    .arg(QLatin1String(w.types->keyField), QLatin1String(w.types->table)),
                {}, {} },
            { QStringLiteral("cboCurrency"), QStringLiteral("货币:"), QStringLiteral("CurrencyID"),
                QStringLiteral("SELECT CurrencyID, CurrencyName FROM Currency ORDER BY "
                               "CurrencyName, CurrencyID"),
                {}, {} },
        };
        c.postedTitle = QStringLiteral("暂停");
        c.postedYesClause = QStringLiteral("(Suspended = true)");
        c.postedNoClause = QStringLiteral("(Suspended = false)");
        return c;
    }

    // An invalid variant stands for no choice. Testing validity and not the number keeps key 0
    // usable: a variant holding 0 comes back as 0, not as nothing.
    std::optional<qint64> chosenCustomerKey(const QVariant &key)
    {
        if (!key.isValid())
            return std::nullopt;
        return key.toLongLong();
    }

} // namespace

TfrmCustomersFilter::TfrmCustomersFilter(
    const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent)
    : TfrmCustomersFilter(customerWindows(), db, list, parent)
{ }

TfrmCustomersFilter::TfrmCustomersFilter(const PartyWindows &family, const store::DatabasePtr &db,
    core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(customerCriteria(family), db, list, parent)
    , cboSalesman(choiceBox(0))
    , cboCustomerType(choiceBox(1))
    , cboCurrency(choiceBox(2))
    , optSuspendedYes(optPostedYes)
    , optSuspendedNo(optPostedNo)
    , optSuspendedAll(optPostedAll)
{
    // The base's group and buttons are reused, so they are renamed to fit the suspended choice.
    // The opt members point to the same buttons as the base's.
    grpPosted->setObjectName(QStringLiteral("grpSuspended"));
    optSuspendedYes->setObjectName(QStringLiteral("optSuspendedYes"));
    optSuspendedNo->setObjectName(QStringLiteral("optSuspendedNo"));
    optSuspendedAll->setObjectName(QStringLiteral("optSuspendedAll"));
}

std::optional<qint64> TfrmCustomersFilter::SelectedSalesmanID() const
{
    return chosenCustomerKey(chosenKey(0));
}

std::optional<qint64> TfrmCustomersFilter::SelectedCustomerTypeID() const
{
    return chosenCustomerKey(chosenKey(1));
}

std::optional<qint64> TfrmCustomersFilter::SelectedCurrencyID() const
{
    return chosenCustomerKey(chosenKey(2));
}

std::optional<bool> TfrmCustomersFilter::suspendedChoice() const
{
    if (optSuspendedYes->isChecked())
        return true;
    if (optSuspendedNo->isChecked())
        return false;
    // Reached with "optSuspendedAll" checked, or with no button checked at all; both mean no
    // restriction.
    return std::nullopt;
}

} // namespace sales
