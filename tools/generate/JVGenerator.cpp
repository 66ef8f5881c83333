/*
 * Writes random, balanced, unposted vouchers straight into JV and JVDet. It settles the options
 * into usable ranges, picks the accounts to draw on or creates some, and reserves the voucher
 * numbers in one call. For each number it then draws the amounts, derives the last line and the
 * debit total from them, and inserts the header before its lines. Account creation, numbering and
 * rows share one transaction, so nothing is kept unless the final commit is reached.
 */
#include "generate/JVGenerator.h"

#include "core/DateText.h"
#include "core/PostingPeriod.h"
#include "ledger/JVNumbering.h"
#include "ledger/JVPosting.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <QDate>

#include <algorithm>
#include <random>

namespace ledger {

namespace {

    // Takes the lowest account ids up to the wanted number. A null Suspended counts as not
    // suspended.
    std::vector<qint64> chartAccounts(store::Database &db, int wanted)
    {
        std::vector<qint64> ids;
        store::Statement st = db.prepare(
            QStringLiteral("SELECT GLAccountID FROM GLAccnt WHERE coalesce(Suspended, 0) = 0"
                           " AND GLAccountID IS NOT NULL ORDER BY GLAccountID LIMIT ?"));
        st.bind(1, wanted);
        while (st.step())
            ids.push_back(st.columnInt64(0));
        return ids;
    }

    // Numbers new accounts on from the highest id, suspended ones included, so they don't collide
    // with the chart. If the highest is 3, the first new one is id 4 with number 5004. Account
    // types cycle from 1 to 5.
    std::vector<qint64> createAccounts(store::Database &db, int count)
    {
        qint64 first = 1;
        {
            store::Statement max
                = db.prepare(QStringLiteral("SELECT max(GLAccountID) FROM GLAccnt"));
            if (max.step())
                first = max.columnInt64(0) + 1;
        }
        std::vector<qint64> ids;
        for (int i = 0; i < count; ++i) {
            const qint64 id = first + i;
            store::Statement ins = db.prepare(
                QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName,"
                               " AccountType, Suspended) VALUES (?, ?, ?, ?, 0)"));
            ins.bindAll({ id, QString::number(5000 + id), QStringLiteral("生成科目 %1").arg(id),
                int(i % 5) + 1 });
            ins.run();
            ids.push_back(id);
        }
        return ids;
    }

} // namespace

std::vector<qint64> generateVouchers(
    store::Database &db, int count, const VoucherGeneration &options)
{
    // Two is the minimum because one line is reserved to balance the others.
    const int lineCount = std::max(options.linesPerVoucher, 2);
    const int firstPeriod = std::clamp(options.firstPeriod, 1, 12);
    // The lower bound is the already clamped first period, so the range can't be empty or
    // reversed: 9 to 3 becomes 9 to 9.
    const int lastPeriod = std::clamp(options.lastPeriod, firstPeriod, 12);
    const QString source = options.source.isEmpty() ? manualSource() : options.source;
    const QString transType = options.transType.isEmpty() ? manualType() : options.transType;

    store::Transaction tx(db);
    int year = options.year;
    if (year <= 0) {
        year = core::PeriodSettings::read(db).fiscalYear;
        if (year <= 0)
            year = core::today().year();
    }
    std::vector<qint64> accounts = chartAccounts(db, std::max(options.accounts, 2));
    // The new accounts replace the list, so a single account found in the chart is not drawn on.
    if (accounts.size() < 2)
        accounts = createAccounts(db, std::max(options.accounts, 2));

    // The engine's sequence is fixed by the C++ standard but the distribution's mapping is not, so
    // a seed repeats its vouchers only with the same standard library. Adding or reordering draws
    // changes them too.
    std::mt19937 random(options.seed);
    auto pick
        = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Reserves all numbers at once; a negative count is treated as zero.
    const std::vector<VoucherKey> keys = allocateVoucherNumbers(db, std::max(count, 0));
    std::vector<qint64> ids;
    ids.reserve(keys.size());
    std::vector<qint64> amounts(lineCount);
    int n = 0;
    for (const VoucherKey &key : keys) {
        ++n;
        // Amounts in whole cents; the last line balances the others, and is
        // moved off zero by changing the first line when they cancel out.
        qint64 sum = 0;
        for (int i = 0; i < lineCount - 1; ++i) {
            // Drawn from 1 cent to 20,000.00 and then given a random sign; starting at 1 keeps the
            // drawn amount off zero.
            qint64 cents = pick(1, 2000000);
            if (pick(0, 1) == 1)
                cents = -cents;
            amounts[i] = cents * 100;
            sum += amounts[i];
        }
        if (sum == 0) {
            amounts[0] += 100;
            sum += 100;
        }
        // Lines of 5.00, -2.00 and 1.00 add up to 4.00, so the last becomes -4.00. The debit total
        // below counts only the positive ones, 6.00.
        amounts[lineCount - 1] = -sum;
        qint64 debit = 0;
        for (qint64 a : amounts)
            debit += std::max<qint64>(a, 0);

        const int period = pick(firstPeriod, lastPeriod);
        // The period serves as the calendar month, and stopping at day 28 keeps the date valid in
        // February.
        const QDate date(year, period, pick(1, 28));
        // n counts from 1, so an interval of 3 marks vouchers 3, 6 and 9. The zero test also
        // guards the remainder against division by zero.
        const bool reverse = options.autoReverseEvery > 0 && n % options.autoReverseEvery == 0;
        {
            store::Statement ins = db.prepare(QStringLiteral(
                "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, TransType,"
                " TransDate, TransDescription, JVAmount, Posted, AutoReverse)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"));
            // Amounts are bound as raw integers, 100 to the cent, and the date is converted by
            // hand, because this statement bypasses the field conversion that RowWriter does.
            ins.bindAll({ key.jvId, year, period, key.jvNumber, source, transType,
                store::dateToStorage(date), QStringLiteral("生成凭证 %1").arg(key.jvNumber), debit,
                int(reverse) });
            ins.run();
        }
        // Accounts are drawn independently, so one may appear on several lines of a voucher. Seq
        // starts at 1.
        for (int i = 0; i < lineCount; ++i) {
            store::Statement line = db.prepare(QStringLiteral(
                "INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (?, ?, ?, ?)"));
            line.bindAll(
                { key.jvId, i + 1, accounts[pick(0, int(accounts.size()) - 1)], amounts[i] });
            line.run();
        }
        ids.push_back(key.jvId);
    }
    tx.commit();
    return ids;
}

} // namespace ledger
