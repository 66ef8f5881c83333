#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The tax list (frmTaxes, "税"); its help item opens help topic 270.
class TfrmTaxes : public MasterListForm
{
    Q_OBJECT
public:
    explicit TfrmTaxes(const store::DatabasePtr &db, QWidget *parent = nullptr);

    store::Table *tblTax;
    ui::DataSource *dsTax;

protected:
    MasterEditForm *createEditor() override;
    std::unique_ptr<MasterListReport> createReport() override;
};

} // namespace ledger
