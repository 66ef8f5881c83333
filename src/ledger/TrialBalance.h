#pragma once
#include "base/Money.h"

#include <QString>

#include <array>
#include <vector>

namespace store {
class Database;
}

namespace ledger {

// The type word of the trial balance: 1 "资产", 2 "负债", 3 "收入", 4 "开支", 5 "未分配利润",
// any other type empty.
QString trialBalanceTypeName(int accountType);

// One printed account of the trial balance.
struct TrialBalanceRow
{
    QString GLAccount;
    QString AccountName;
    QString AccountTypeName;
    Money ActualChange; // the period's amount of this year's GLActual row
    Money ActualBalance; // its opening balance plus the amounts up to the period
    Money BudgetChange; // the same from GLBudget
    Money BudgetBalance;
};

struct TrialBalance
{
    std::vector<TrialBalanceRow> rows;
    // Sums of the four columns over every account, in the order of the row's amounts.
    std::array<Money, 4> sums {};
};

// The trial balance of `period` (1 to 12) of `year`: every account by account number as text
// (byte order, as the account-number index sorts), each with its own totals only (nothing rolls
// up into parents), amounts with their stored sign; an account whose four figures are all zero is
// left out, and a missing totals row counts as zeros. Throws store::Error.
TrialBalance computeTrialBalance(store::Database &db, int year, int period);

} // namespace ledger
