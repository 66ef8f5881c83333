/*
 * Sets the shared editor up for banks and aliases its members.
 */
#include "ledger/BankForm.h"

namespace ledger {

TfrmBank::TfrmBank(const store::DatabasePtr &db, QWidget *parent)
    : MasterEditForm(bankKind(), db, parent)
    , tblBank(table)
    , dsBank(source)
{ }

} // namespace ledger
