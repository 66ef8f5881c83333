#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The currency editor (frmCurrency): name and exchange rate on "概要", the six account rows on
// "总帐".
class TfrmCurrency : public MasterEditForm
{
    Q_OBJECT
public:
    explicit TfrmCurrency(const store::DatabasePtr &db, QWidget *parent = nullptr);

    store::Table *tblCurrency;
    ui::DataSource *dsCurrency;
};

} // namespace ledger
