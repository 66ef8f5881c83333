#pragma once
#include "core/FilterDialogBase.h"

#include <optional>

namespace payables {

// The vendor list's filter (frmVendorsFilter, "供应商 筛选"): the currency and the suspended group
// "暂停". Neither becomes filter text: both are conditions of the list's query, so a filtered
// list still reads only the rows it shows.
class TfrmVendorsFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    TfrmVendorsFilter(
        const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboCurrency;
    QRadioButton *optSuspendedYes;
    QRadioButton *optSuspendedNo;
    QRadioButton *optSuspendedAll;

    // The chosen currency; 0 when none is chosen.
    qint64 SelectedCurrencyID() const;
    // "是": true, "否": false, "全部": nothing.
    std::optional<bool> suspendedChoice() const;
};

} // namespace payables
