#pragma once
#include "ledger/GeneralLedger.h"
#include "report/Report.h"
#include "store/Database.h"

#include <memory>

namespace ledger {

// The printed general ledger "总账" of one period: A4 portrait; per account with a totals row
// of the year its number, name and opening balance, the period's ledger rows with debit and
// credit, and, only when it has rows, the period's totals and the closing balance.
class TrptGeneralLedger : public report::Report
{
public:
    // Throws store::Error.
    TrptGeneralLedger(const store::DatabasePtr &db, int period, int year);
    ~TrptGeneralLedger() override;

    const std::vector<LedgerAccount> &data() const { return data_; }

private:
    class Accounts;
    class Entries;
    std::vector<LedgerAccount> data_;
    std::unique_ptr<Accounts> accounts_;
    std::unique_ptr<Entries> entries_;
};

} // namespace ledger
