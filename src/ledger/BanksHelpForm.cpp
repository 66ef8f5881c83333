/*
 * Gives the shared help dialog its window name and bank kind.
 */
#include "ledger/BanksHelpForm.h"

namespace ledger {

TfrmBanksHelp::TfrmBanksHelp(QWidget *parent)
    : MasterHelpForm(QStringLiteral("frmBanksHelp"), bankKind(), parent)
{ }

} // namespace ledger
