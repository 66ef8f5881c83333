#pragma once
#include "ledger/MasterForms.h"

namespace ledger {

// The bank editor (frmBank): name, currency (fixed once a cheque is drawn on the bank) and the bank
// account row.
class TfrmBank : public MasterEditForm
{
    Q_OBJECT
public:
    explicit TfrmBank(const store::DatabasePtr &db, QWidget *parent = nullptr);

    store::Table *tblBank;
    ui::DataSource *dsBank;
};

} // namespace ledger
