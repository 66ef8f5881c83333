/*
 * Adapts the shared master list to currencies by handing it the editor, the printed list and the
 * help, with currencyKind() selecting the master data.
 */
#include "ledger/CurrenciesForm.h"

#include "ledger/CurrenciesReport.h"
#include "ledger/CurrencyForm.h"
#include "ui/Messages.h"

namespace ledger {

TfrmCurrencies::TfrmCurrencies(const store::DatabasePtr &db, QWidget *parent)
    : MasterListForm(currencyKind(), db, parent)
    , tblCurrency(table)
    , dsCurrency(source)
{ }

MasterEditForm *TfrmCurrencies::createEditor()
{
    // Created without a parent, so its lifetime is the caller's matter.
    return new TfrmCurrency(database());
}

std::unique_ptr<MasterListReport> TfrmCurrencies::createReport()
{
    return std::make_unique<TrptCurrencies>(database());
}

void TfrmCurrencies::mnuHelpClick()
{
    showMasterHelp(QStringLiteral("frmCurrenciesHelp"), currencyKind());
}

} // namespace ledger
