#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The bank help dialog (frmBanksHelp, "银行 帮助").
class TfrmBanksHelp : public MasterHelpForm
{
    Q_OBJECT
public:
    explicit TfrmBanksHelp(QWidget *parent = nullptr);
};

} // namespace ledger
