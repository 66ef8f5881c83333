/*
 * Describes the voucher list's filter as data for core::FilterDialogBase: one choice of source
 * word tied to the Source field. The constructor then takes a pointer to the box made for it.
 */
#include "ledger/JVsFilterForm.h"

#include "store/Database.h"

namespace ledger {

namespace {

    core::FilterCriteria voucherCriteria()
    {
        core::FilterCriteria c;
        c.formName = QStringLiteral("frmJVsFilter");
        c.caption = QStringLiteral("记帐凭证 筛选");
        core::FilterChoice source;
        source.name = QStringLiteral("cboSource");
        source.label = QStringLiteral("来源:");
        source.field = QStringLiteral("Source");
        source.items = { QStringLiteral("应付"), QStringLiteral("应收"), QStringLiteral("总账") };
        source.clearOnShow = false;
        c.choices = { source };
        return c;
    }

} // namespace

// The index 0 is the place of the choice in c.choices, so the two must change together.
TfrmJVsFilter::TfrmJVsFilter(core::DocumentListWindow *list, QWidget *parent)
    : core::FilterDialogBase(voucherCriteria(), store::DatabasePtr(), list, parent)
    , cboSource(choiceBox(0))
{ }

} // namespace ledger
