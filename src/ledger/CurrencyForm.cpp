/*
 * Binds the shared editor to currencyKind() and aliases its table and source.
 */
#include "ledger/CurrencyForm.h"

namespace ledger {

TfrmCurrency::TfrmCurrency(const store::DatabasePtr &db, QWidget *parent)
    : MasterEditForm(currencyKind(), db, parent)
    , tblCurrency(table)
    , dsCurrency(source)
{ }

} // namespace ledger
