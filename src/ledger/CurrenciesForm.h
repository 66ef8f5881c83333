/*
 * Declares the currency variant of the shared master list, which supplies its own editor, report
 * and help.
 */
#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The currency list (frmCurrencies, "货币").
class TfrmCurrencies : public MasterListForm
{
    Q_OBJECT
public:
    explicit TfrmCurrencies(const store::DatabasePtr &db, QWidget *parent = nullptr);

    // The same pointers as the base's table and source.
    store::Table *tblCurrency;
    ui::DataSource *dsCurrency;
    void mnuHelpClick() override;

protected:
    MasterEditForm *createEditor() override;
    std::unique_ptr<MasterListReport> createReport() override;
};

} // namespace ledger
