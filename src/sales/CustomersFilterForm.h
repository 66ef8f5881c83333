#pragma once
#include "core/FilterDialogBase.h"

#include <optional>

namespace sales {

struct PartyWindows;

// The customer list's filter (frmCustomersFilter, "客户 筛选"): salesman, customer type and
// currency, each adding "(Field = n)" in that order, then the suspended group "暂停". A chosen
// type matches that type alone (the tree beside the list takes the branch); type 0 is a type
// like any other.
class TfrmCustomersFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    TfrmCustomersFilter(
        const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent = nullptr);
    // The filter of another party family's list, in its words and over its type table.
    TfrmCustomersFilter(const PartyWindows &family, const store::DatabasePtr &db,
        core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboSalesman;
    QComboBox *cboCustomerType;
    QComboBox *cboCurrency;
    QRadioButton *optSuspendedYes;
    QRadioButton *optSuspendedNo;
    QRadioButton *optSuspendedAll;

    // The chosen keys; nothing when none is chosen.
    std::optional<qint64> SelectedSalesmanID() const;
    std::optional<qint64> SelectedCustomerTypeID() const;
    std::optional<qint64> SelectedCurrencyID() const;
    // "是": true, "否": false, "全部": nothing.
    std::optional<bool> suspendedChoice() const;
};

} // namespace sales
