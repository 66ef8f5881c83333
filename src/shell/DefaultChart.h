#pragma once
#include <QString>

#include <vector>

namespace shell {

// One account of the chart a new company starts with.
struct DefaultAccount
{
    int id; // GLAccnt.GLAccountID
    QString number; // GLAccnt.GLAccount
    QString name; // GLAccnt.AccountName
    int type; // GLAccnt.AccountType: 1 asset, 2 liability, 3 income, 4 expense, 5 equity
};

// The identifiers the new-company wizard wires into the settings, currency,
// bank and tax rows; they must stay in step with defaultChart().
namespace defaultAccount {
    inline constexpr int bank = 1;
    inline constexpr int receivables = 2;
    inline constexpr int payables = 3;
    inline constexpr int sales = 4;
    inline constexpr int discountGiven = 5;
    inline constexpr int discountTaken = 6;
    inline constexpr int stock = 8;
    inline constexpr int salesTax = 12;
    inline constexpr int costOfSales = 16;
} // namespace defaultAccount

// The 44 accounts in the order they are added, identifiers 1 to 44, with the
// single equity account the year end needs. The bank account "1006" is named
// after the company's bank.
std::vector<DefaultAccount> defaultChart(const QString &bankName);

} // namespace shell
