/*
 * Keeps the message twice: as bytes for what() and as QString.
 */
#include "ledger/LedgerError.h"

namespace ledger {

Error::Error(const QString &text)
    : std::runtime_error(text.toStdString())
    , text_(text)
{ }

} // namespace ledger
