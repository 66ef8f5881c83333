/*
 * Computes a trial balance from one query over GLAccnt, with the year's GLActual and GLBudget rows
 * joined on. Each account is reduced to a change and a balance per side and added to the sums, and
 * it is kept as a row unless all four figures are zero. The kept rows are then sorted by account
 * number.
 */
#include "ledger/TrialBalance.h"

#include "store/Database.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace ledger {

namespace {

    // Lists 13 columns, the opening balance and Amount1 to Amount12; changeAndBalance relies on
    // this order.
    QString amountColumns(const char *alias)
    {
        QStringList columns { QStringLiteral("%1.OpeningBal").arg(QLatin1String(alias)) };
        for (int n = 1; n <= 12; ++n)
            columns << QStringLiteral("%1.Amount%2").arg(QLatin1String(alias)).arg(n);
        return columns.join(QStringLiteral(", "));
    }

    // Change and balance of a totals row read from `first` (the opening balance) on.
    std::pair<Money, Money> changeAndBalance(store::Statement &st, int first, int period)
    {
        // With an opening balance of 100, amounts of 20 and -5 and period 2, the balance is 115
        // and the change is -5.
        Money balance;
        for (int n = 0; n <= period; ++n)
            balance += Money::fromRaw(st.columnInt64(first + n));
        return { Money::fromRaw(st.columnInt64(first + period)), balance };
    }

} // namespace

QString trialBalanceTypeName(int accountType)
{
    static const char *const names[] = { "资产", "负债", "收入", "开支", "未分配利润" };
    if (accountType < 1 || accountType > 5)
        return {};
    return QString::fromUtf8(names[accountType - 1]);
}

TrialBalance computeTrialBalance(store::Database &db, int year, int period)
{
    // A period outside the range is moved to the nearest end, so 0 is read as 1 and 13 as 12.
    const int p = std::clamp(period, 1, 12);
    store::Statement st = db.prepare(
        QStringLiteral("SELECT g.GLAccount, g.AccountName, g.AccountType, %1, %2 FROM GLAccnt g "
                       "LEFT JOIN GLActual a ON a.GLAccountID = g.GLAccountID AND a.GLYear = ?1 "
                       "LEFT JOIN GLBudget b ON b.GLAccountID = g.GLAccountID AND b.GLYear = ?1 "
                       "ORDER BY g.GLAccountID")
            .arg(amountColumns("a"), amountColumns("b")));
    st.bind(1, year);
    // The rows are sorted through their numbers: each moves once, into its place, and the sort
    // moves only numbers.
    std::vector<TrialBalanceRow> rows;
    std::vector<QByteArray> keys;
    TrialBalance tb;
    while (st.step()) {
        TrialBalanceRow row;
        row.GLAccount = st.column(0).toString();
        row.AccountName = st.column(1).toString();
        row.AccountTypeName = trialBalanceTypeName(int(st.columnInt64(2)));
        // Columns 0 to 2 describe the account, the actual amounts start at 3, and the budget
        // follows 13 columns later at 16.
        std::tie(row.ActualChange, row.ActualBalance) = changeAndBalance(st, 3, p);
        std::tie(row.BudgetChange, row.BudgetBalance) = changeAndBalance(st, 16, p);
        tb.sums[0] += row.ActualChange;
        tb.sums[1] += row.ActualBalance;
        tb.sums[2] += row.BudgetChange;
        tb.sums[3] += row.BudgetBalance;
        if (row.ActualChange.isZero() && row.ActualBalance.isZero() && row.BudgetChange.isZero()
            && row.BudgetBalance.isZero())
            continue;
        keys.push_back(row.GLAccount.toUtf8());
        rows.push_back(std::move(row));
    }
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    // Bytes are compared, so "1000" comes before "200". Equal numbers keep the query's GLAccountID
    // order.
    std::stable_sort(order.begin(), order.end(),
        [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    tb.rows.reserve(rows.size());
    for (const std::uint32_t i : order)
        tb.rows.push_back(std::move(rows[i]));
    return tb;
}

} // namespace ledger
