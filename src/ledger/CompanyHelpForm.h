#pragma once
#include "ui/Dialog.h"

class QLabel;

namespace ledger {

// The company settings' help (frmCompanyHelp, "帐套信息"): one sentence, no buttons.
class TfrmCompanyHelp : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmCompanyHelp(QWidget *parent = nullptr);

    QLabel *lblHelp;
};

} // namespace ledger
