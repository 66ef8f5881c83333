/*
 * Checks whether a fiscal year may be closed and carries its GLActual balances into the next year.
 * yearEndRefusal() only reads and answers with the first obstacle; runYearEnd() asks it again
 * inside the write transaction, reads the year's totals and sets the next year's openings through
 * one update-or-insert step. Accounts of types 3 and 4 open at 0, and their sum goes to retained
 * earnings in a last write. The company row is not touched by the carry: moveToNextYear() advances
 * it separately.
 */
#include "ledger/YearEnd.h"

#include "ledger/LedgerError.h"
#include "store/Database.h"
#include "store/Dataset.h"
#include "store/Field.h"
#include "store/Transaction.h"

#include <stdexcept>
#include <vector>

namespace ledger {

namespace {

    constexpr int retainedEarningsType = 5;

    // The documents whose unposted rows of the year stop the year end, in the order they are
    // checked.
    struct UnpostedCheck
    {
        const char *table;
        const char *message;
    };
    // The order decides which message appears when several kinds are unposted. Each table needs
    // the columns Posted and GLYear, as one query serves them all.
    constexpr UnpostedCheck unpostedChecks[] = {
        { "JV", "不能执行年度结帐...\r存在未过帐的分类帐凭证对于要结束的会计年度" },
        { "APInv", "不能执行年度结帐...\r存在未过帐的应付单据对于要结束的会计年度" },
        { "APCheq", "不能执行年度结帐...\r存在未过帐付款单的对于要结束的会计年度" },
        { "ARInv", "不能执行年度结帐...\r存在未过帐的销售单据对于要结束的会计年度" },
        { "ARPmt", "不能执行年度结帐...\r存在未过帐的收款单对于要结束的会计年度" },
    };

    struct TotalsRow
    {
        qint64 account;
        int type;
        QVariant actualBudget;
        Money closing;
    };

    std::vector<TotalsRow> readTotals(store::Database &db, int fiscalYear)
    {
        // Every totals row of the year whose account still exists, with its closing balance
        // summed here in Money (checked), not in the engine.
        store::Statement st = db.prepare(QStringLiteral(
            "SELECT A.GLAccountID, G.AccountType, A.ActualBudget, A.OpeningBal, A.Amount1,"
            " A.Amount2, A.Amount3, A.Amount4, A.Amount5, A.Amount6, A.Amount7, A.Amount8,"
            " A.Amount9, A.Amount10, A.Amount11, A.Amount12 FROM GLActual A"
            " INNER JOIN GLAccnt G ON A.GLAccountID = G.GLAccountID WHERE A.GLYear = ?"
            " ORDER BY A.GLAccountID"));
        st.bind(1, fiscalYear);
        std::vector<TotalsRow> rows;
        while (st.step()) {
            TotalsRow row { st.columnInt64(0), int(st.columnInt64(1)), st.column(2), Money() };
            // Columns 3 to 15 are OpeningBal and the twelve amounts, so the loop depends on the
            // order of the SELECT. An opening of 100.00 with 50.00 and -30.00 in two periods
            // closes at 120.00.
            for (int c = 3; c <= 15; ++c)
                row.closing += Money::fromRaw(st.columnInt64(c));
            rows.push_back(row);
        }
        return rows;
    }

    QString quotedRetainedEarnings()
    {
        return QStringLiteral("\"未分配利润\"类型的总账科目");
    }

} // namespace

QString yearEndRefusal(store::Database &db, int fiscalYear)
{
    for (const UnpostedCheck &check : unpostedChecks) {
        // COALESCE makes a row whose Posted is NULL count as unposted, so it stops the year end
        // too.
        store::Statement st = db.prepare(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COALESCE(Posted, 0) = 0 AND GLYear = ?")
                .arg(QLatin1String(check.table)));
        st.bind(1, fiscalYear);
        if (st.step() && st.columnInt64(0) > 0)
            return QString::fromUtf8(check.message);
    }
    store::Statement st
        = db.prepare(QStringLiteral("SELECT COUNT(*) FROM GLAccnt WHERE AccountType = %1")
                         .arg(retainedEarningsType));
    // The year's result needs exactly one account to go to, and carryForward() relies on that when
    // it reads the account.
    const qint64 accounts = st.step() ? st.columnInt64(0) : 0;
    if (accounts == 0)
        return QStringLiteral("不能执行年度结帐...\r未发现未分配利润科目.\r\r请设置一个")
            + quotedRetainedEarnings();
    if (accounts > 1)
        return QStringLiteral("不能执行年度结帐...\r发现多个未分配利润科目.\r\r这里必须只有一个")
            + quotedRetainedEarnings();
    return {};
}

// runYearEnd() without the words for an amount that does not fit: throws std::overflow_error.
static YearEndSummary carryForward(
    store::Database &db, int fiscalYear, const std::function<void(int done, int total)> &progress)
{
    store::Transaction transaction(db);
    // Read inside the write transaction: nothing posts between the check and the carry.
    if (const QString refusal = yearEndRefusal(db, fiscalYear); !refusal.isEmpty())
        throw Error(refusal);
    YearEndSummary summary;
    {
        store::Statement st
            = db.prepare(QStringLiteral("SELECT GLAccountID FROM GLAccnt WHERE AccountType = %1")
                             .arg(retainedEarningsType));
        // The check above found exactly one such account within this transaction, so the result of
        // step() is not tested.
        st.step();
        summary.retainedEarningsAccount = st.columnInt64(0);
    }
    const std::vector<TotalsRow> rows = readTotals(db, fiscalYear);
    summary.rows = int(rows.size());
    if (rows.empty()) {
        transaction.commit();
        return summary;
    }

    const int nextYear = fiscalYear + 1;
    const auto carry
        = [&](qint64 account, const QVariant &actualBudget, Money opening, bool insertZero) {
              store::Statement update = db.prepare(QStringLiteral(
                  "UPDATE GLActual SET OpeningBal = ? WHERE GLAccountID = ? AND GLYear = ?"));
              update.bind(1, qint64(opening.raw()));
              update.bind(2, account);
              update.bind(3, nextYear);
              update.run();
              // An existing row is overwritten even with 0, which clears an opening left by an
              // earlier run. Where there is no row, a zero balance creates none unless insertZero
              // is set.
              if (db.changedRows() > 0) {
                  ++summary.written;
                  return;
              }
              if (opening.raw() == 0 && !insertZero)
                  return;
              store::Statement insert = db.prepare(QStringLiteral(
                  "INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, OpeningBal)"
                  " VALUES (?, ?, ?, ?)"));
              insert.bind(1, account);
              insert.bind(2, nextYear);
              insert.bind(3, actualBudget);
              insert.bind(4, qint64(opening.raw()));
              insert.run();
              ++summary.written;
          };

    Money retained;
    Money profitAndLoss;
    int done = 0;
    for (const TotalsRow &row : rows) {
        Money carried;
        // With closings of -300.00 and 200.00 on accounts of types 3 and 4 and -500.00 on retained
        // earnings, all three are carried as 0 in this loop. The sums kept aside then give
        // retained earnings an opening of -500.00 + -100.00 = -600.00.
        if (row.type == 3 || row.type == 4)
            profitAndLoss += row.closing;
        else if (row.type == retainedEarningsType)
            retained = row.closing;
        else
            carried = row.closing;
        carry(row.account, row.actualBudget, carried, false);
        // Called inside the open transaction, so the count reaches its total before retained
        // earnings are written and anything is committed.
        if (progress)
            progress(++done, summary.rows);
    }
    summary.retainedEarnings = retained + profitAndLoss;
    // Written last, as the sum is complete only after the loop. The account may have no totals row
    // in the closed year, so ActualBudget for an insert comes from the last row read; the early
    // return above ensures there is one.
    carry(
        summary.retainedEarningsAccount, rows.back().actualBudget, summary.retainedEarnings, true);
    transaction.commit();
    db.flush();
    return summary;
}

YearEndSummary runYearEnd(
    store::Database &db, int fiscalYear, const std::function<void(int done, int total)> &progress)
{
    // A closing balance, or the year's profit added to retained earnings, that does not fit in an
    // amount: the transaction was rolled back on the way out, nothing is written.
    try {
        return carryForward(db, fiscalYear, progress);
    } catch (const std::overflow_error &) {
        throw Error(QStringLiteral("金额超出范围, 无法年度结帐"));
    }
}

int storedFiscalYear(store::Database &db)
{
    // With several company rows, the one with the lowest CompanyNo decides.
    store::Statement st
        = db.prepare(QStringLiteral("SELECT FiscalYear FROM Company ORDER BY CompanyNo"));
    return st.step() ? int(st.columnInt64(0)) : 0;
}

void moveToNextYear(store::Dataset &company, int fiscalYear)
{
    const int next = fiscalYear + 1;
    const auto field = [&](const char *name) { return company.fieldByName(QLatin1String(name)); };
    field("FiscalYear")->setAsInteger(next);
    // A default of 0 is left alone, unlike the bounds below, which are set whatever they hold.
    if (field("DefaultPeriodYYYY")->asInteger() > 0)
        field("DefaultPeriodYYYY")->setAsInteger(next);
    if (field("DefaultPeriodPP")->asInteger() > 0)
        field("DefaultPeriodPP")->setAsInteger(1);
    // Each name is completed with YYYY and PP, as in WPeriodFromYYYY and WPeriodFromPP. Closing
    // 2024 puts all four bounds at period 1 of 2025.
    for (const char *bound : { "WPeriodFrom", "WPeriodTo", "EPeriodFrom", "EPeriodTo" }) {
        company.fieldByName(QLatin1String(bound) + QLatin1String("YYYY"))->setAsInteger(next);
        company.fieldByName(QLatin1String(bound) + QLatin1String("PP"))->setAsInteger(1);
    }
}

QString yearEndQuestion(int fiscalYear)
{
    // The first arg() fills both places of %1, the second fills %2.
    return QStringLiteral(
        "年度结帐: 永久结束 %1会计年度？\r\r总账余额已经结转,因此你现在可以打印财务报表属于 %2.  "
        "如果还有更多的交易你可以允许打开 %1 会计年度.")
        .arg(fiscalYear)
        .arg(fiscalYear + 1);
}

} // namespace ledger
