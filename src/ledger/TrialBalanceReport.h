#pragma once
#include "ledger/TrialBalance.h"
#include "report/Report.h"
#include "store/Database.h"

#include <memory>

namespace ledger {

// The printed trial balance "试算表" of one period: A4 portrait, one line per account with a
// non-zero figure (number, name, type word, the period's change and the balance at its end,
// actual and budget under spanning headings), the four sums under "合计报告:" even when no
// account prints.
class TrptTrialBalance : public report::Report
{
public:
    // Throws store::Error.
    TrptTrialBalance(const store::DatabasePtr &db, int period, int year);
    ~TrptTrialBalance() override;

    const TrialBalance &data() const { return data_; }

private:
    class Rows;
    TrialBalance data_;
    std::unique_ptr<Rows> rows_;
};

} // namespace ledger
