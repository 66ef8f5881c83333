/*
 * Passes the window name and currencyKind() to the shared help form.
 */
#include "ledger/CurrenciesHelpForm.h"

namespace ledger {

TfrmCurrenciesHelp::TfrmCurrenciesHelp(QWidget *parent)
    : MasterHelpForm(QStringLiteral("frmCurrenciesHelp"), currencyKind(), parent)
{ }

} // namespace ledger
