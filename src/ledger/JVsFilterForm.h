#pragma once
#include "core/FilterDialogBase.h"

class QComboBox;

namespace ledger {

// The voucher list's filter (frmJVsFilter): the source word and whether posted. The source
// chosen stays shown from one showing to the next.
class TfrmJVsFilter : public core::FilterDialogBase
{
    Q_OBJECT
public:
    explicit TfrmJVsFilter(core::DocumentListWindow *list, QWidget *parent = nullptr);

    QComboBox *cboSource;
};

} // namespace ledger
