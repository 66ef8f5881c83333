#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The tax editor (frmTax): name, rate, one-letter code, description and the tax account row.
class TfrmTax : public MasterEditForm
{
    Q_OBJECT
public:
    explicit TfrmTax(const store::DatabasePtr &db, QWidget *parent = nullptr);

    store::Table *tblTax;
    ui::DataSource *dsTax;
};

} // namespace ledger
