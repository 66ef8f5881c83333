/*
 * Builds the general ledger of one period in memory from two queries. The first reads the year's
 * totals and gives each account its opening and closing balance; the accounts are then sorted by
 * number and indexed by ID. The second reads the period's ledger rows and hands each to its
 * account through that index, adding to the sums on the way. The index holds positions in the
 * sorted list, so sorting has to be finished before any row is assigned.
 */
#include "ledger/GeneralLedger.h"

#include "base/Gbk.h"
#include "store/Database.h"

#include <algorithm>
#include <unordered_map>

namespace ledger {

QString describedWithParty(const QString &description, const QString &partyName,
    const QString &partyNumber, bool partyFound)
{
    if (!partyFound)
        return gbk::cut(description, 100);
    // The party is appended before the cut, so a long description can lose part or all of it.
    // "运费", "甲" and "12" give "运费 属于 甲 (12)".
    return gbk::cut(description + QStringLiteral(" 属于 ") + partyName + QStringLiteral(" (")
            + partyNumber + QLatin1Char(')'),
        100);
}

std::vector<LedgerAccount> computeGeneralLedger(store::Database &db, int year, int period)
{
    // Out-of-range periods are pulled to the nearest end: 0 reads as 1, 13 as 12. Both the column
    // arithmetic below and the history query rely on this.
    const int p = std::clamp(period, 1, 12);
    QStringList amounts { QStringLiteral("a.OpeningBal") };
    for (int n = 1; n <= 12; ++n)
        amounts << QStringLiteral("a.Amount%1").arg(n);
    store::Statement acc = db.prepare(
        QStringLiteral("SELECT g.GLAccountID, g.GLAccount, g.AccountName, %1 FROM GLActual a "
                       "INNER JOIN GLAccnt g ON a.GLAccountID = g.GLAccountID WHERE a.GLYear = ? "
                       "ORDER BY g.GLAccountID")
            .arg(amounts.join(QStringLiteral(", "))));
    acc.bind(1, year);
    std::vector<LedgerAccount> accounts;
    std::vector<QByteArray> keys;
    while (acc.step()) {
        LedgerAccount a;
        a.GLAccountID = acc.columnInt64(0);
        a.GLAccount = acc.column(1).toString();
        a.AccountName = acc.column(2).toString();
        // Column 3 is OpeningBal and Amount1 follows at 4. For period 3 the loop adds columns 3 to
        // 5 (opening, Amount1, Amount2), and the closing balance then adds column 6, Amount3.
        for (int n = 0; n < p; ++n)
            a.PeriodOpeningBal += Money::fromRaw(acc.columnInt64(3 + n));
        a.PeriodClosingBal = a.PeriodOpeningBal + Money::fromRaw(acc.columnInt64(3 + p));
        accounts.push_back(std::move(a));
    }
    std::vector<std::size_t> order(accounts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Numbers compare as UTF-8 bytes, so "1000" comes before "200". Equal numbers keep the query's
    // ID order because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&accounts](std::size_t x, std::size_t y) {
        return accounts[x].GLAccount.toUtf8() < accounts[y].GLAccount.toUtf8();
    });
    std::vector<LedgerAccount> sorted;
    sorted.reserve(accounts.size());
    // A multimap, since an account with several totals rows in the year appears several times
    // under one ID.
    std::unordered_multimap<qint64, std::size_t> byId;
    for (std::size_t i : order) {
        byId.emplace(accounts[i].GLAccountID, sorted.size());
        sorted.push_back(std::move(accounts[i]));
    }

    // Parties are looked up only for the words that name them: payables rows their vendor,
    // sales rows their customer.
    store::Statement hist = db.prepare(QStringLiteral(
        "SELECT h.GLAccountID, h.Source, h.TransType, h.JVNumber, h.TransDate, h.Amount, "
        "h.TransDescription, CASE WHEN v.VendorID IS NULL THEN 0 ELSE 1 END, v.VendorName, "
        "v.VendorNo, CASE WHEN c.CustomerID IS NULL THEN 0 ELSE 1 END, c.CustomerName, "
        "c.CustomerNo FROM GLHist h LEFT JOIN Vendor v ON h.Source = ?3 AND v.VendorID = "
        "h.VendorID LEFT JOIN Customer c ON h.Source = ?4 AND c.CustomerID = h.CustomerID WHERE "
        "h.GLYear = ?1 AND h.GLPeriod = ?2 ORDER BY h.GLAccountID, h.Source, h.TransType, "
        "h.JVNumber, h.GLHistID"));
    hist.bindAll({ year, p, QStringLiteral("应付"), QStringLiteral("销售") });
    while (hist.step()) {
        // Rows of an account without totals for the year find no match and are skipped.
        const auto [first, last] = byId.equal_range(hist.columnInt64(0));
        if (first == last)
            continue;
        LedgerEntry e;
        const QString source = hist.column(1).toString();
        e.SourceType = source + QLatin1Char(' ') + hist.column(2).toString();
        e.JVNumber = hist.columnInt64(3);
        e.TransDate = QDate::fromString(hist.column(4).toString(), Qt::ISODate);
        e.Amount = Money::fromRaw(hist.columnInt64(5));
        // A zero amount lands in Credit as 0.00, so exactly one of the two sides is set.
        if (e.Amount > Money())
            e.Debit = e.Amount;
        else
            e.Credit = -e.Amount;
        const QString description = hist.column(6).toString();
        // The flags tell a missing party from one whose name is empty. At most one is set, because
        // the joins require different Source values.
        if (hist.columnInt64(7))
            e.TransDescriptionPlus = describedWithParty(
                description, hist.column(8).toString(), hist.column(9).toString(), true);
        else if (hist.columnInt64(10))
            e.TransDescriptionPlus = describedWithParty(
                description, hist.column(11).toString(), hist.column(12).toString(), true);
        else
            e.TransDescriptionPlus = describedWithParty(description, {}, {}, false);
        for (auto it = first; it != last; ++it) {
            LedgerAccount &a = sorted[it->second];
            if (e.Debit)
                a.debitSum += *e.Debit;
            if (e.Credit)
                a.creditSum += *e.Credit;
            a.amountSum += e.Amount;
            a.entries.push_back(e);
        }
    }
    return sorted;
}

} // namespace ledger
