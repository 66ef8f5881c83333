/*
 * Sets up the shared list window with the tax description and overrides the two factory methods
 * that choose its editor and its printed report.
 */
#include "ledger/TaxesForm.h"

#include "ledger/TaxForm.h"
#include "ledger/TaxesReport.h"

namespace ledger {

TfrmTaxes::TfrmTaxes(const store::DatabasePtr &db, QWidget *parent)
    : MasterListForm(taxKind(), db, parent)
    , tblTax(table)
    , dsTax(source)
{ }

MasterEditForm *TfrmTaxes::createEditor()
{
    return new TfrmTax(database());
}

std::unique_ptr<MasterListReport> TfrmTaxes::createReport()
{
    return std::make_unique<TrptTaxes>(database());
}

} // namespace ledger
