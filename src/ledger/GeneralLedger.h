#pragma once
#include "base/Money.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace store {
class Database;
}

namespace ledger {

// One ledger row of the period as the general ledger prints it.
struct LedgerEntry
{
    QString SourceType; // Source, a blank, TransType
    qint64 JVNumber = 0;
    QDate TransDate;
    // The description, with " 属于 <name> (<number>)" of the vendor (payables rows) or customer
    // (sales rows) when that party exists; cut at 100 GBK bytes.
    QString TransDescriptionPlus;
    Money Amount;
    std::optional<Money> Debit; // Amount above 0
    std::optional<Money> Credit; // minus Amount when Amount is 0 or less
};

// One account of the general ledger.
struct LedgerAccount
{
    qint64 GLAccountID = 0;
    QString GLAccount;
    QString AccountName;
    Money PeriodOpeningBal; // opening balance plus the amounts before the period
    Money PeriodClosingBal; // that plus the period's amount
    std::vector<LedgerEntry> entries; // by Source, TransType, JVNumber
    Money debitSum, creditSum, amountSum;
};

// The general ledger of `period` (1 to 12) of `year`: every account that has a GLActual row of
// the year, by account number as text, with its opening and closing balance of the period and
// the period's GLHist rows. An account without a totals row for the year is left out even when
// it has ledger rows. Throws store::Error.
std::vector<LedgerAccount> computeGeneralLedger(store::Database &db, int year, int period);

// The description of a ledger row extended by its party (see LedgerEntry).
QString describedWithParty(const QString &description, const QString &partyName,
    const QString &partyNumber, bool partyFound);

} // namespace ledger
