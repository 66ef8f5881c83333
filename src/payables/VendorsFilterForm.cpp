/*
 * Describes the vendor list's filter to the shared filter dialog. vendorCriteria supplies one
 * currency choice and reuses the base's three-way posted group for the suspended flag, turning
 * either into an SQL condition. The two getters read the same controls back as plain values, so
 * the printed list can follow the choices without parsing SQL.
 */
#include "payables/VendorsFilterForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

namespace payables {

namespace {

    core::FilterCriteria vendorCriteria()
    {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmVendorsFilter");
        c.caption = QStringLiteral("供应商 筛选");
        core::FilterChoice currency;
        currency.name = QStringLiteral("cboCurrency");
        currency.label = QStringLiteral("货币：");
        currency.query = QStringLiteral(
            "SELECT CurrencyID, CurrencyName FROM Currency ORDER BY CurrencyName, CurrencyID");
        // The key travels as a bound value: currency 3 gives the text with its placeholder and 3
        // beside it.
        currency.condition = [](const QVariant &key) {
            return store::FilterSql { QStringLiteral("\"CurrencyID\" = ?"), { key.toLongLong() } };
        };
        c.choices = { currency };
        c.postedTitle = QStringLiteral("暂停");
        // A vendor never given the flag counts as not suspended.
        c.postedCondition = [](bool yes) {
            return yes
                ? store::FilterSql { QStringLiteral("\"Suspended\" = 1"), {} }
                : store::FilterSql { QStringLiteral("(\"Suspended\" IS NULL OR \"Suspended\" = 0)"),
                      {} };
        };
        return c;
    }

} // namespace

TfrmVendorsFilter::TfrmVendorsFilter(
    const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(vendorCriteria(), db, list, parent)
    , cboCurrency(choiceBox(0))
    , optSuspendedYes(optPostedYes)
    , optSuspendedNo(optPostedNo)
    , optSuspendedAll(optPostedAll)
{
    // These are the base's own controls under vendor names; checking optSuspendedYes is checking
    // optPostedYes.
    grpPosted->setObjectName(QStringLiteral("grpSuspended"));
    optSuspendedYes->setObjectName(QStringLiteral("optSuspendedYes"));
    optSuspendedNo->setObjectName(QStringLiteral("optSuspendedNo"));
    optSuspendedAll->setObjectName(QStringLiteral("optSuspendedAll"));
}

qint64 TfrmVendorsFilter::SelectedCurrencyID() const
{
    // An invalid key means no currency is chosen. It becomes 0, which the report's query takes as
    // no currency condition.
    const QVariant key = chosenKey(0);
    return key.isValid() ? key.toLongLong() : 0;
}

std::optional<bool> TfrmVendorsFilter::suspendedChoice() const
{
    if (optSuspendedYes->isChecked())
        return true;
    if (optSuspendedNo->isChecked())
        return false;
    return std::nullopt;
}

} // namespace payables
