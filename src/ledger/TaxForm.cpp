/*
 * Sets up the shared editor with the tax description.
 */
#include "ledger/TaxForm.h"

namespace ledger {

TfrmTax::TfrmTax(const store::DatabasePtr &db, QWidget *parent)
    : MasterEditForm(taxKind(), db, parent)
    , tblTax(table)
    , dsTax(source)
{ }

} // namespace ledger
