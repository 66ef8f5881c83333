#include "ledger/JVPosting.h"

#include "base/NumberFormat.h"
#include "ledger/LedgerPeriods.h"
#include "store/AutoInc.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "store/Values.h"
#include "ui/Errors.h"

#include <array>
#include <set>
#include <utility>

namespace ledger {

namespace {

    // The voucher fields the history copies, in stored form.
    struct Header
    {
        qint64 jvId = 0;
        QVariant year, period, number;
        QVariant source, transType, date, description;
        QVariant vendorId, apInvoiceId, chequeId, customerId, arInvoiceId, paymentId;
        QVariant unArInvoiceId, arInvoicePayId, arInvoicePosPayId;
        bool posted = false;
        bool autoReverse = false;

        int yearValue() const { return year.toInt(); }
        int periodValue() const { return period.toInt(); }
    };

    struct Line
    {
        bool hasAccount = false;
        qint64 account = 0;
        qint64 amount = 0; // ten-thousandths; an empty amount counts as 0
    };

    std::optional<Header> readHeader(store::Database &db, qint64 jvId)
    {
        store::Statement st = db.prepare(QStringLiteral(
            "SELECT GLYear, GLPeriod, JVNumber, Source, TransType, TransDate, TransDescription,"
            " VendorID, APInvoiceID, ChequeID, CustomerID, ARInvoiceID, PaymentID,"
            " UNARInvoiceID, ARInvoicePAYID, ARInvoicePOSPAYID, Posted, AutoReverse"
            " FROM JV WHERE JVID = ?"));
        st.bind(1, jvId);
        if (!st.step())
            return std::nullopt;
        Header h;
        h.jvId = jvId;
        QVariant *fields[] = { &h.year, &h.period, &h.number, &h.source, &h.transType, &h.date,
            &h.description, &h.vendorId, &h.apInvoiceId, &h.chequeId, &h.customerId, &h.arInvoiceId,
            &h.paymentId, &h.unArInvoiceId, &h.arInvoicePayId, &h.arInvoicePosPayId };
        int i = 0;
        for (QVariant *f : fields)
            *f = st.column(i++);
        h.posted = st.columnInt64(i++) != 0;
        h.autoReverse = st.columnInt64(i) != 0;
        return h;
    }

    std::vector<Line> readLines(store::Database &db, qint64 jvId)
    {
        store::Statement st = db.prepare(
            QStringLiteral("SELECT GLAccountID, GLAmount FROM JVDet WHERE JVID = ? ORDER BY Seq"));
        st.bind(1, jvId);
        std::vector<Line> lines;
        while (st.step())
            lines.push_back({ !st.columnIsNull(0), st.columnInt64(0), st.columnInt64(1) });
        return lines;
    }

    std::optional<Refusal> check(const Header &h, const std::vector<Line> &lines, qint64 *sum)
    {
        if (h.posted)
            return Refusal::AlreadyPosted;
        if (h.year.isNull() || h.period.isNull() || !isLedgerPeriod(h.periodValue()))
            return Refusal::PeriodOutOfRange;
        if (h.number.isNull() || h.date.isNull())
            return Refusal::MissingNumberOrDate;
        *sum = 0;
        for (const Line &l : lines) {
            if (!l.hasAccount)
                return Refusal::LineWithoutAccount;
            *sum += l.amount;
        }
        if (*sum != 0)
            return Refusal::Unbalanced;
        return std::nullopt;
    }

    // Appends history rows of one voucher.
    class HistoryWriter
    {
    public:
        HistoryWriter(store::Database &db, const Header &h, qint64 firstId)
            : db_(db)
            , h_(h)
            , nextId_(firstId)
        { }

        // A posting row (carrying the voucher's JVID) or an offsetting row of an
        // unposting (no JVID; the three source fields the posting leaves empty
        // are the voucher's).
        void write(qint64 account, core::YearPeriod when, const QVariant &transType, qint64 amount,
            bool offsetting)
        {
            store::Statement st = db_.prepare(QStringLiteral(
                "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType,"
                " JVNumber, TransDate, Amount, TransDescription, VendorID, APInvoiceID, ChequeID,"
                " CustomerID, ARInvoiceID, PaymentID, JVID, ARInvoicePAYID, ARInvoicePOSPAYID,"
                " UNARInvoiceID)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            st.bind(1, nextId_++);
            st.bind(2, account);
            st.bind(3, when.year);
            st.bind(4, when.period);
            st.bind(5, h_.source);
            st.bind(6, transType);
            st.bind(7, h_.number);
            st.bind(8, h_.date);
            st.bind(9, amount);
            st.bind(10, h_.description);
            st.bind(11, h_.vendorId);
            st.bind(12, h_.apInvoiceId);
            st.bind(13, h_.chequeId);
            st.bind(14, h_.customerId);
            st.bind(15, h_.arInvoiceId);
            st.bind(16, h_.paymentId);
            if (offsetting) {
                st.bind(18, h_.arInvoicePayId);
                st.bind(19, h_.arInvoicePosPayId);
                st.bind(20, h_.unArInvoiceId);
            } else {
                st.bind(17, h_.jvId);
            }
            st.run();
        }

    private:
        store::Database &db_;
        const Header &h_;
        qint64 nextId_;
    };

    // The upsert of one period amount: add `amount` into the period of the
    // (account, year) row, inserting the row when there is none. A sum of zero
    // is stored empty, which is what a row that never had an amount there holds.
    const QString &addAmountSql(int period)
    {
        static const std::array<QString, periodsPerYear> sql = [] {
            std::array<QString, periodsPerYear> a;
            for (int p = 1; p <= periodsPerYear; ++p) {
                a[p - 1]
                    = QStringLiteral("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, %1)"
                                     " VALUES (?1, ?2, ?3, nullif(?4, 0))"
                                     " ON CONFLICT (GLAccountID, GLYear) DO UPDATE"
                                     " SET %1 = nullif(coalesce(%1, 0) + ?4, 0)")
                          .arg(amountField(p));
            }
            return a;
        }();
        return sql[period - 1];
    }

    class TotalsWriter
    {
    public:
        explicit TotalsWriter(store::Database &db)
            : db_(db)
        { }

        void add(qint64 account, core::YearPeriod when, qint64 amount)
        {
            if (amount == 0 || !isLedgerPeriod(when.period))
                return;
            store::Statement st = db_.prepare(addAmountSql(when.period));
            st.bind(1, account);
            st.bind(2, when.year);
            st.bind(3, QString(store::kActualMarker));
            st.bind(4, amount);
            st.run();
            touched_.insert({ account, when.year });
        }

        // Removes the rows touched that are left with no amount and no opening
        // balance: rows that the posting being taken back had made.
        void dropEmptyRows()
        {
            for (const auto &[account, year] : touched_) {
                store::Statement st = db_.prepare(
                    QStringLiteral("DELETE FROM GLActual WHERE GLAccountID = ? AND GLYear = ?"
                                   " AND OpeningBal IS NULL"
                                   " AND coalesce(Amount1, 0) = 0 AND coalesce(Amount2, 0) = 0"
                                   " AND coalesce(Amount3, 0) = 0 AND coalesce(Amount4, 0) = 0"
                                   " AND coalesce(Amount5, 0) = 0 AND coalesce(Amount6, 0) = 0"
                                   " AND coalesce(Amount7, 0) = 0 AND coalesce(Amount8, 0) = 0"
                                   " AND coalesce(Amount9, 0) = 0 AND coalesce(Amount10, 0) = 0"
                                   " AND coalesce(Amount11, 0) = 0 AND coalesce(Amount12, 0) = 0"));
                st.bindAll({ account, year });
                st.run();
            }
        }

    private:
        store::Database &db_;
        std::set<std::pair<qint64, int>> touched_;
    };

    RefusedVoucher refusal(qint64 jvId, const std::optional<Header> &h, Refusal reason, qint64 sum)
    {
        RefusedVoucher r;
        r.jvId = jvId;
        r.reason = reason;
        if (h) {
            r.jvNumber = h->number.toLongLong();
            r.year = h->yearValue();
            r.period = h->periodValue();
        }
        r.difference = Money::fromRaw(sum);
        return r;
    }

    // One voucher in a savepoint; `historyRows` grows by the rows written once
    // they are committed.
    std::optional<RefusedVoucher> postOne(store::Database &db, qint64 jvId, int *historyRows)
    {
        const std::optional<Header> h = readHeader(db, jvId);
        if (!h)
            return refusal(jvId, h, Refusal::NotFound, 0);
        const std::vector<Line> lines = readLines(db, jvId);
        qint64 sum = 0;
        if (const std::optional<Refusal> reason = check(*h, lines, &sum))
            return refusal(jvId, h, *reason, sum);

        const core::YearPeriod when { h->yearValue(), h->periodValue() };
        const core::YearPeriod next = nextPeriod(when.year, when.period);
        const int rows = int(lines.size()) * (h->autoReverse ? 2 : 1);

        store::Transaction tx(db);
        {
            store::Statement st
                = db.prepare(QStringLiteral("UPDATE JV SET Posted = 1 WHERE JVID = ?"));
            st.bind(1, jvId);
            st.run();
        }
        if (rows > 0) {
            HistoryWriter history(
                db, *h, store::reserveAutoInc(db, QStringLiteral("GLHist"), rows));
            const QVariant reversal(reversalType());
            for (const Line &l : lines) {
                history.write(l.account, when, h->transType, l.amount, false);
                if (h->autoReverse)
                    history.write(l.account, next, reversal, -l.amount, false);
            }
            TotalsWriter totals(db);
            for (const Line &l : lines) {
                totals.add(l.account, when, l.amount);
                if (h->autoReverse)
                    totals.add(l.account, next, -l.amount);
            }
        }
        tx.commit();
        *historyRows += rows;
        return std::nullopt;
    }

    // The vouchers of a run inside the caller's batch transaction. Each voucher's
    // savepoint is the only one open within the batch, so SQLite keeps one
    // voucher's worth of pages to undo at a time.
    PostingResult postBatch(
        store::Database &db, const std::vector<qint64> &ids, const PostingProgress &progress)
    {
        PostingResult result;
        const int total = int(ids.size());
        int done = 0;
        for (qint64 id : ids) {
            try {
                if (std::optional<RefusedVoucher> r = postOne(db, id, &result.historyRows))
                    result.refused.push_back(std::move(*r));
                else
                    ++result.posted;
            } catch (const store::Error &e) {
                result.error = e;
                result.failedJvId = id;
                break;
            } catch (const std::exception &e) {
                result.error = store::Error(store::code::engine, QString::fromUtf8(e.what()));
                result.failedJvId = id;
                break;
            }
            if (progress)
                progress(++done, total);
        }
        return result;
    }

} // namespace

QString manualSource()
{
    return QStringLiteral("总账");
}

QString manualType()
{
    return QStringLiteral("凭证");
}

QString reversalType()
{
    return QStringLiteral("凭证颠倒");
}

QString RefusedVoucher::text() const
{
    QString why;
    switch (reason) {
    case Refusal::Unbalanced:
        why = QStringLiteral("借和贷超金额不相符 ")
            + base::formatNumber(QStringLiteral("#,###,##0.00#"), difference);
        break;
    case Refusal::PeriodOutOfRange:
        why = QStringLiteral("月份不合法");
        break;
    case Refusal::MissingNumberOrDate:
        why = QStringLiteral("凭证编号或日期未输入");
        break;
    case Refusal::LineWithoutAccount:
        why = QStringLiteral("分录的科目未输入");
        break;
    case Refusal::AlreadyPosted:
        why = QStringLiteral("该凭证已经被另一用户登帐");
        break;
    case Refusal::NotFound:
        why = QStringLiteral("该凭证已经被另一用户删除");
        break;
    }
    return QStringLiteral("凭证 %1 (%2/%3): %4").arg(jvNumber).arg(period).arg(year).arg(why);
}

std::vector<qint64> unpostedVoucherIds(store::Database &db)
{
    store::Statement st = db.prepare(
        QStringLiteral("SELECT JVID FROM JV WHERE Posted = 0 OR Posted IS NULL ORDER BY JVID"));
    std::vector<qint64> ids;
    while (st.step())
        ids.push_back(st.columnInt64(0));
    return ids;
}

int countUnpostedVouchers(store::Database &db)
{
    store::Statement st
        = db.prepare(QStringLiteral("SELECT count(*) FROM JV WHERE Posted = 0 OR Posted IS NULL"));
    st.step();
    return int(st.columnInt64(0));
}

std::optional<RefusedVoucher> postVoucher(store::Database &db, qint64 jvId)
{
    int rows = 0;
    return postOne(db, jvId, &rows);
}

PostingResult postVouchers(
    store::Database &db, const std::vector<qint64> &ids, const PostingProgress &progress)
{
    store::Transaction batch(db);
    PostingResult result = postBatch(db, ids, progress);
    batch.commit();
    return result;
}

PostingResult postUnpostedVouchers(store::Database &db, const PostingProgress &progress)
{
    // The run takes the vouchers unposted when its transaction begins.
    store::Transaction batch(db);
    PostingResult result = postBatch(db, unpostedVoucherIds(db), progress);
    batch.commit();
    return result;
}

UnpostResult unpostVoucher(store::Database &db, qint64 jvId)
{
    store::Transaction tx(db);
    const std::optional<Header> h = readHeader(db, jvId);
    if (!h || !h->posted)
        throw ui::UserError(QStringLiteral("该凭证已经被另一用户反过帐."));
    const std::vector<Line> lines = readLines(db, jvId);
    const core::YearPeriod when { h->yearValue(), h->periodValue() };
    const core::YearPeriod next = nextPeriod(when.year, when.period);

    {
        store::Statement st = db.prepare(QStringLiteral("UPDATE JV SET Posted = 0 WHERE JVID = ?"));
        st.bind(1, jvId);
        st.run();
    }
    UnpostResult result;
    {
        store::Statement del = db.prepare(QStringLiteral("DELETE FROM GLHist WHERE JVID = ?"));
        del.bind(1, jvId);
        del.run();
    }
    {
        store::Statement changes = db.prepare(QStringLiteral("SELECT changes()"));
        changes.step();
        result.historyRowsRemoved = int(changes.columnInt64(0));
    }
    if (result.historyRowsRemoved == 0 && !lines.empty()) {
        const int rows = int(lines.size()) * (h->autoReverse ? 2 : 1);
        HistoryWriter history(db, *h, store::reserveAutoInc(db, QStringLiteral("GLHist"), rows));
        const QVariant reversal(reversalType());
        for (const Line &l : lines) {
            history.write(l.account, when, h->transType, -l.amount, true);
            if (h->autoReverse)
                history.write(l.account, next, reversal, l.amount, true);
        }
        result.offsetRowsWritten = rows;
    }
    TotalsWriter totals(db);
    for (const Line &l : lines) {
        totals.add(l.account, when, -l.amount);
        if (h->autoReverse)
            totals.add(l.account, next, l.amount);
    }
    totals.dropEmptyRows();
    tx.commit();
    return result;
}

bool canUnpost(bool posted, const QString &source, int year, int fiscalYear)
{
    return posted && source == manualSource() && year >= fiscalYear;
}

QString voucherBalanceError(Money debitTotal, Money creditTotal)
{
    const Money difference = debitTotal + creditTotal;
    if (!difference.isZero())
        return QStringLiteral("借和贷超金额不相符 ")
            + base::formatNumber(QStringLiteral("#,###,##0.00#"), difference);
    if (debitTotal.isZero())
        return QStringLiteral("总账金额未输入");
    return {};
}

} // namespace ledger
