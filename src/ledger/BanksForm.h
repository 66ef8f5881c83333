#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The bank list (frmBanks, "银行"), with the bank book of the current bank.
class TfrmBanks : public MasterListForm
{
    Q_OBJECT
public:
    explicit TfrmBanks(const store::DatabasePtr &db, QWidget *parent = nullptr);

    store::Table *tblBank;
    ui::DataSource *dsBank;
    void mnuHelpClick() override;
    // 银行存折: the bank book on the current bank (right "BankBook").
    void mnuBankBookClick();

    QAction *mnuBankBook;

protected:
    MasterEditForm *createEditor() override;
    std::unique_ptr<MasterListReport> createReport() override;
};

} // namespace ledger
