#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The currency help dialog (frmCurrenciesHelp, "货币 帮助").
class TfrmCurrenciesHelp : public MasterHelpForm
{
    Q_OBJECT
public:
    explicit TfrmCurrenciesHelp(QWidget *parent = nullptr);
};

} // namespace ledger
