#include "ledger/JVPosting.h"

#include "base/NumberFormat.h"
#include "ledger/LedgerError.h"
#include "ledger/LedgerPeriods.h"
#include "store/AutoInc.h"
#include "store/Database.h"
#include "store/QueuedWrites.h"
#include "store/SqlDialect.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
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

    // The header fields as selected, after the JVID.
    const QString &headerFields()
    {
        static const QString fields = QStringLiteral(
            "GLYear, GLPeriod, JVNumber, Source, TransType, TransDate, TransDescription,"
            " VendorID, APInvoiceID, ChequeID, CustomerID, ARInvoiceID, PaymentID,"
            " UNARInvoiceID, ARInvoicePAYID, ARInvoicePOSPAYID, Posted, AutoReverse");
        return fields;
    }

    // The header in the row of `st`, its fields from column `first` on.
    Header headerAt(const store::Statement &st, int first, qint64 jvId)
    {
        Header h;
        h.jvId = jvId;
        QVariant *fields[] = { &h.year, &h.period, &h.number, &h.source, &h.transType, &h.date,
            &h.description, &h.vendorId, &h.apInvoiceId, &h.chequeId, &h.customerId, &h.arInvoiceId,
            &h.paymentId, &h.unArInvoiceId, &h.arInvoicePayId, &h.arInvoicePosPayId };
        int i = first;
        for (QVariant *f : fields)
            *f = st.column(i++);
        h.posted = st.columnInt64(i++) != 0;
        h.autoReverse = st.columnInt64(i) != 0;
        return h;
    }

    Line lineAt(const store::Statement &st, int first)
    {
        return { !st.columnIsNull(first), st.columnInt64(first), st.columnInt64(first + 1) };
    }

    std::optional<Header> readHeader(store::Database &db, qint64 jvId)
    {
        static const QString sql
            = QStringLiteral("SELECT %1 FROM JV WHERE JVID = ?").arg(headerFields());
        store::Statement st = db.prepare(sql);
        st.bind(1, jvId);
        if (!st.step())
            return std::nullopt;
        return headerAt(st, 0, jvId);
    }

    std::vector<Line> readLines(store::Database &db, qint64 jvId)
    {
        store::Statement st = db.prepare(
            QStringLiteral("SELECT GLAccountID, GLAmount FROM JVDet WHERE JVID = ? ORDER BY Seq"));
        st.bind(1, jvId);
        std::vector<Line> lines;
        while (st.step())
            lines.push_back(lineAt(st, 0));
        return lines;
    }

    // One voucher as the posting reads it: the header (none when the voucher is gone) and the
    // lines in their order.
    struct Voucher
    {
        std::optional<Header> header;
        std::vector<Line> lines;
    };

    // The vouchers of a posting run read a window at a time: one query for the headers and one
    // for the lines of the next `size` vouchers, where reading each alone took two round trips
    // to a server. The window is read inside the run's transaction and forgotten when a new one
    // begins; the run's own writes touch no other voucher of the window (a voucher that comes
    // twice starts a new window at its second place), so each voucher is posted from what it
    // holds in that transaction, as if read alone.
    class VoucherWindow
    {
    public:
        static constexpr int size = 32;

        VoucherWindow(store::Database &db, const std::vector<qint64> &ids)
            : db_(db)
            , ids_(ids)
        { }

        void forget() { from_ = to_ = next_ = 0; }

        // The voucher ids[index]; each index once per transaction, in order.
        Voucher take(int index)
        {
            if (index < next_ || index >= to_)
                read(index);
            next_ = index + 1;
            return std::move(window_[size_t(index - from_)]);
        }

    private:
        static QString inList()
        {
            QString list;
            for (int i = 0; i < size; ++i)
                list += i ? QStringLiteral(", ?") : QStringLiteral("?");
            return list;
        }

        void read(int index)
        {
            from_ = to_ = index;
            QHash<qint64, int> place; // JVID -> place in the window
            while (to_ < int(ids_.size()) && to_ - from_ < size && !place.contains(ids_[to_])) {
                place.insert(ids_[to_], to_ - from_);
                ++to_;
            }
            window_.assign(size_t(to_ - from_), Voucher());
            // A window cut short repeats its first voucher: the texts stay the same.
            const auto bindIds = [&](store::Statement &st) {
                for (int i = 0; i < size; ++i)
                    st.bind(i + 1, ids_[size_t(from_ + (i < to_ - from_ ? i : 0))]);
            };
            static const QString headers
                = QStringLiteral("SELECT JVID, %1 FROM JV WHERE JVID IN (%2)")
                      .arg(headerFields(), inList());
            static const QString lines
                = QStringLiteral("SELECT JVID, GLAccountID, GLAmount FROM JVDet WHERE JVID IN (%1) "
                                 "ORDER BY JVID, Seq")
                      .arg(inList());
            {
                store::Statement st = db_.prepare(headers);
                bindIds(st);
                while (st.step()) {
                    const qint64 jvId = st.columnInt64(0);
                    Voucher &v = window_[size_t(place.value(jvId))];
                    if (!v.header) // the first row, as a read of the voucher alone takes
                        v.header = headerAt(st, 1, jvId);
                }
            }
            store::Statement st = db_.prepare(lines);
            bindIds(st);
            while (st.step())
                window_[size_t(place.value(st.columnInt64(0)))].lines.push_back(lineAt(st, 1));
        }

        store::Database &db_;
        const std::vector<qint64> &ids_;
        int from_ = 0; // the window holds ids_[from_, to_)
        int to_ = 0;
        int next_ = 0; // the first index not taken yet
        std::vector<Voucher> window_;
    };

    std::optional<Refusal> check(const Header &h, const std::vector<Line> &lines, Money *sum)
    {
        if (h.posted)
            return Refusal::AlreadyPosted;
        if (h.year.isNull() || h.period.isNull() || !isLedgerPeriod(h.periodValue()))
            return Refusal::PeriodOutOfRange;
        if (h.number.isNull() || h.date.isNull())
            return Refusal::MissingNumberOrDate;
        *sum = Money();
        for (const Line &l : lines) {
            if (!l.hasAccount)
                return Refusal::LineWithoutAccount;
            try {
                *sum += Money::fromRaw(l.amount);
                // The reversal writes every line negated.
                (void)-Money::fromRaw(l.amount);
            } catch (const std::overflow_error &) {
                *sum = Money();
                return Refusal::AmountOverflow;
            }
        }
        if (!sum->isZero())
            return Refusal::Unbalanced;
        return std::nullopt;
    }

    // A total that would not fit in a Currency column; the voucher's writes
    // must be rolled back.
    struct TotalOverflow
    {
    };

    // SQLite's message for an integer result that does not fit (the server's
    // failure is given the same words).
    bool isOverflow(const store::Error &e)
    {
        return e.code() == store::code::engine && e.text().startsWith(u"integer overflow");
    }

    // Runs `write`, turning a total's overflow into TotalOverflow.
    template <typename Write> void refusingOverflow(Write write)
    {
        try {
            write();
        } catch (const store::Error &e) {
            if (isOverflow(e))
                throw TotalOverflow {};
            throw;
        }
    }

    // Appends history rows of one voucher: one statement for all of them, the voucher's fields
    // bound once.
    class HistoryWriter
    {
    public:
        HistoryWriter(store::Database &db, const Header &h, qint64 firstId)
            : h_(h)
            , nextId_(firstId)
            , st_(db.prepare(QStringLiteral(
                  "INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType,"
                  " JVNumber, TransDate, Amount, TransDescription, VendorID, APInvoiceID, ChequeID,"
                  " CustomerID, ARInvoiceID, PaymentID, JVID, ARInvoicePAYID, ARInvoicePOSPAYID,"
                  " UNARInvoiceID)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        {
            st_.bind(5, h_.source);
            st_.bind(7, h_.number);
            st_.bind(8, h_.date);
            st_.bind(10, h_.description);
            st_.bind(11, h_.vendorId);
            st_.bind(12, h_.apInvoiceId);
            st_.bind(13, h_.chequeId);
            st_.bind(14, h_.customerId);
            st_.bind(15, h_.arInvoiceId);
            st_.bind(16, h_.paymentId);
        }

        // A posting row (carrying the voucher's JVID) or an offsetting row of an
        // unposting (no JVID; the three source fields the posting leaves empty
        // are the voucher's).
        void write(qint64 account, core::YearPeriod when, const QVariant &transType, qint64 amount,
            bool offsetting)
        {
            st_.bind(1, nextId_++);
            st_.bind(2, account);
            st_.bind(3, when.year);
            st_.bind(4, when.period);
            st_.bind(6, transType);
            st_.bind(9, amount);
            st_.bind(17, offsetting ? QVariant() : QVariant(h_.jvId));
            st_.bind(18, offsetting ? h_.arInvoicePayId : QVariant());
            st_.bind(19, offsetting ? h_.arInvoicePosPayId : QVariant());
            st_.bind(20, offsetting ? h_.unArInvoiceId : QVariant());
            st_.run();
            st_.reset();
        }

    private:
        const Header &h_;
        qint64 nextId_;
        store::Statement st_;
    };

    // The upsert of one period amount: add `amount` into the period of the
    // (account, year) row, inserting the row when there is none, so a period a
    // line touched holds its sum, 0.00 included. A sum that overflows fails
    // the statement (store::sql::checkedSum), so no REAL ever reaches the
    // Currency column.
    const QString &addAmountSql(store::Dialect dialect, int period)
    {
        using Texts = std::array<QString, periodsPerYear>;
        static const auto make = [](store::Dialect d) {
            Texts a;
            for (int p = 1; p <= periodsPerYear; ++p) {
                const QString field = amountField(p);
                const QString held = QStringLiteral("coalesce(GLActual.%1, 0)").arg(field);
                a[p - 1] = store::sql::upsert(QStringLiteral("GLActual"),
                    { QStringLiteral("GLAccountID"), QStringLiteral("GLYear"),
                        QStringLiteral("ActualBudget"), field },
                    { QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("?3"),
                        QStringLiteral("?4") },
                    { QStringLiteral("GLAccountID"), QStringLiteral("GLYear") },
                    field + QLatin1String(" = ")
                        + store::sql::checkedSum(d, held, QStringLiteral("?4")));
            }
            return a;
        };
        static const Texts onSqlite = make(store::Dialect::sqlite);
        static const Texts onServer = make(store::Dialect::server);
        return (dialect == store::Dialect::server ? onServer : onSqlite)[period - 1];
    }

    // Adds a voucher's lines into the totals, one statement per period it touches.
    class TotalsWriter
    {
    public:
        explicit TotalsWriter(store::Database &db)
            : db_(db)
        { }

        void add(qint64 account, core::YearPeriod when, qint64 amount)
        {
            if (!isLedgerPeriod(when.period))
                return;
            std::optional<store::Statement> &st = byPeriod_[size_t(when.period - 1)];
            if (!st) {
                st.emplace(db_.prepare(addAmountSql(db_.dialect(), when.period)));
                st->bind(3, QVariant(QString(store::kActualMarker)));
            }
            st->bind(1, account);
            st->bind(2, when.year);
            st->bind(4, amount);
            refusingOverflow([&st] { st->run(); });
            st->reset();
        }

    private:
        store::Database &db_;
        std::array<std::optional<store::Statement>, periodsPerYear> byPeriod_;
    };

    RefusedVoucher refusal(qint64 jvId, const std::optional<Header> &h, Refusal reason, Money sum)
    {
        RefusedVoucher r;
        r.jvId = jvId;
        r.reason = reason;
        if (h) {
            r.jvNumber = h->number.toLongLong();
            r.year = h->yearValue();
            r.period = h->periodValue();
        }
        r.difference = sum;
        return r;
    }

    // Writes one checked voucher into the ledger, without a transaction of its
    // own; throws TotalOverflow or store::Error part way, so the caller rolls
    // back. Returns the history rows written.
    int writePosting(store::Database &db, const Header &h, const std::vector<Line> &lines,
        store::AutoIncRun &numbers)
    {
        const core::YearPeriod when { h.yearValue(), h.periodValue() };
        const core::YearPeriod next = nextPeriod(when.year, when.period);
        const int rows = int(lines.size()) * (h.autoReverse ? 2 : 1);
        // On a server the voucher's writes go together, the counter's among
        // them. The numbers first: reading the counter (at the first voucher
        // of a batch) is the one answer the writes may wait for.
        store::QueuedWrites queued(db);
        const qint64 firstId = rows > 0 ? numbers.reserve(rows) : 0;
        {
            store::Statement st
                = db.prepare(QStringLiteral("UPDATE JV SET Posted = 1 WHERE JVID = ?"));
            st.bind(1, h.jvId);
            st.run();
        }
        if (rows > 0) {
            HistoryWriter history(db, h, firstId);
            const QVariant reversal(reversalType());
            for (const Line &l : lines) {
                history.write(l.account, when, h.transType, l.amount, false);
                if (h.autoReverse)
                    history.write(l.account, next, reversal, -l.amount, false);
            }
            TotalsWriter totals(db);
            for (const Line &l : lines) {
                totals.add(l.account, when, l.amount);
                if (h.autoReverse)
                    totals.add(l.account, next, -l.amount);
            }
        }
        refusingOverflow([&queued] { queued.flush(); });
        return rows;
    }

    // How one voucher of a run ended.
    struct Outcome
    {
        std::optional<RefusedVoucher> refused;
        int historyRows = 0;
    };

    // Reads and checks one voucher and writes it when it passes. A refusal
    // found by the checks writes nothing; one found while writing (a total
    // that overflows) comes back with the writes still to be rolled back,
    // `rollback` set.
    Outcome postOne(store::Database &db, qint64 jvId, const Voucher &v, store::AutoIncRun &numbers,
        bool *rollback)
    {
        *rollback = false;
        const std::optional<Header> &h = v.header;
        if (!h)
            return { refusal(jvId, h, Refusal::NotFound, Money()) };
        Money sum;
        if (const std::optional<Refusal> reason = check(*h, v.lines, &sum))
            return { refusal(jvId, h, *reason, sum) };
        try {
            return { std::nullopt, writePosting(db, *h, v.lines, numbers) };
        } catch (const TotalOverflow &) {
            *rollback = true;
            return { refusal(jvId, h, Refusal::AmountOverflow, Money()) };
        }
    }

    store::AutoIncRun historyNumbers(store::Database &db)
    {
        return store::AutoIncRun(db, QStringLiteral("GLHist"));
    }

    // A batch's checked vouchers written together: the history rows of a group of vouchers by
    // one INSERT ... SELECT from their JV and JVDet rows, one upsert per account and year of the
    // totals, and the posted flags of a group by one UPDATE. The rows are those the voucher by
    // voucher writing leaves, history numbers included. Anything that fails (or could fail) is
    // thrown, the caller redoing the batch voucher by voucher to find the voucher at fault.
    class SetWriter
    {
    public:
        static constexpr int group = 32; // vouchers per statement; unused places bound null

        explicit SetWriter(store::Database &db)
            : db_(db)
        { }

        // The vouchers in posting order, each checked.
        void write(const std::vector<Voucher> &vouchers, store::AutoIncRun &numbers)
        {
            int rows = 0;
            for (const Voucher &v : vouchers)
                rows += rowsOf(v);
            qint64 nextId = rows > 0 ? numbers.reserve(rows) : 0;
            std::vector<qint64> firstIds;
            firstIds.reserve(vouchers.size());
            for (const Voucher &v : vouchers) {
                firstIds.push_back(nextId);
                nextId += rowsOf(v);
            }
            store::QueuedWrites queued(db_);
            for (size_t from = 0; from < vouchers.size(); from += group) {
                const size_t to = std::min(vouchers.size(), from + group);
                markPosted(vouchers, from, to);
                writeHistory(vouchers, firstIds, from, to);
            }
            writeTotals(vouchers);
            refusingOverflow([&queued] { queued.flush(); });
        }

    private:
        static int rowsOf(const Voucher &v)
        {
            return int(v.lines.size()) * (v.header->autoReverse ? 2 : 1);
        }

        static QString places(int fields)
        {
            QStringList rows;
            int n = 0;
            for (int i = 0; i < group; ++i) {
                QStringList row;
                for (int f = 0; f < fields; ++f)
                    row << QStringLiteral("CAST(?%1 AS BIGINT)").arg(++n);
                rows << (fields == 1 ? row.join(u',')
                                     : u'(' + row.join(QLatin1String(", ")) + u')');
            }
            return rows.join(QLatin1String(", "));
        }

        void markPosted(const std::vector<Voucher> &vouchers, size_t from, size_t to)
        {
            static const QString sql
                = QStringLiteral("UPDATE JV SET Posted = 1 WHERE JVID IN (%1)").arg(places(1));
            store::Statement st = db_.prepare(sql);
            for (int i = 0; i < group; ++i) {
                const size_t k = from + size_t(i);
                st.bind(i + 1, k < to ? QVariant(vouchers[k].header->jvId) : QVariant());
            }
            st.run();
        }

        void writeHistory(const std::vector<Voucher> &vouchers, const std::vector<qint64> &firstIds,
            size_t from, size_t to)
        {
            constexpr int fields = 5;
            static const QString sql = QStringLiteral(
                "WITH b (JVID, FirstID, Step, NextYear, NextPeriod) AS (VALUES %1),"
                " r (Rev) AS (VALUES (0), (1)),"
                " d AS (SELECT JVID, GLAccountID, GLAmount,"
                " row_number() OVER (PARTITION BY JVID ORDER BY Seq) AS Place"
                " FROM JVDet WHERE JVID IN (SELECT JVID FROM b))"
                " INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, Source, TransType,"
                " JVNumber, TransDate, Amount, TransDescription, VendorID, APInvoiceID, ChequeID,"
                " CustomerID, ARInvoiceID, PaymentID, JVID)"
                " SELECT b.FirstID + (d.Place - 1) * b.Step + r.Rev, d.GLAccountID,"
                " CASE r.Rev WHEN 0 THEN j.GLYear ELSE b.NextYear END,"
                " CASE r.Rev WHEN 0 THEN j.GLPeriod ELSE b.NextPeriod END,"
                " j.Source, CASE r.Rev WHEN 0 THEN j.TransType ELSE CAST(?%2 AS TEXT) END,"
                " j.JVNumber, j.TransDate,"
                " CASE r.Rev WHEN 0 THEN coalesce(d.GLAmount, 0) ELSE -coalesce(d.GLAmount, 0) END,"
                " j.TransDescription, j.VendorID, j.APInvoiceID, j.ChequeID, j.CustomerID,"
                " j.ARInvoiceID, j.PaymentID, j.JVID"
                " FROM b JOIN JV j ON j.JVID = b.JVID JOIN d ON d.JVID = b.JVID"
                " JOIN r ON r.Rev < b.Step")
                                           .arg(places(fields))
                                           .arg(group * fields + 1);
            store::Statement st = db_.prepare(sql);
            for (int i = 0; i < group; ++i) {
                const size_t k = from + size_t(i);
                const int at = i * fields + 1;
                if (k >= to) {
                    for (int f = 0; f < fields; ++f)
                        st.bind(at + f, QVariant());
                    continue;
                }
                const Header &h = *vouchers[k].header;
                const core::YearPeriod next = nextPeriod(h.yearValue(), h.periodValue());
                st.bind(at, h.jvId);
                st.bind(at + 1, firstIds[k]);
                st.bind(at + 2, qint64(h.autoReverse ? 2 : 1));
                st.bind(at + 3, qint64(next.year));
                st.bind(at + 4, qint64(next.period));
            }
            st.bind(group * fields + 1, reversalType());
            st.run();
        }

        // What the batch adds into one period of a totals row: the sum, and the sums of its
        // debits and of its credits, between which every running total of the voucher by voucher
        // writing lies, so that a total that fits at both ends never overflowed on the way.
        struct PeriodSum
        {
            bool touched = false;
            qint64 net = 0, up = 0, down = 0;
        };
        using YearSums = std::array<PeriodSum, periodsPerYear>;

        static void add(PeriodSum &s, qint64 amount)
        {
            s.touched = true;
            if (__builtin_add_overflow(s.net, amount, &s.net)
                || __builtin_add_overflow(
                    amount > 0 ? s.up : s.down, amount, amount > 0 ? &s.up : &s.down))
                throw std::overflow_error("a batch's total does not fit");
        }

        // The upsert of the totals rows of up to `group` accounts and years: each row takes the
        // sums of the periods the batch touched (null: untouched). A period's debits and credits
        // are each added to what the row holds as well, only to fail the statement when either
        // would not fit.
        static constexpr int perRow = 2 + 3 * periodsPerYear;

        static const QString &upsertSql(store::Dialect dialect)
        {
            static const auto make = [](store::Dialect d) {
                QStringList names { QStringLiteral("Acc"), QStringLiteral("Yr") };
                QStringList inserted;
                QStringList updates;
                for (int p = 1; p <= periodsPerYear; ++p) {
                    const QString field = amountField(p);
                    names << QStringLiteral("N%1").arg(p) << QStringLiteral("U%1").arg(p)
                          << QStringLiteral("D%1").arg(p);
                    const QString held = QStringLiteral("coalesce(a.%1, 0)").arg(field);
                    inserted << QStringLiteral("CASE WHEN s.N%1 IS NULL THEN NULL"
                                               " ELSE s.N%1 + 0 * (%2) + 0 * (%3) END")
                                    .arg(QString::number(p),
                                        store::sql::checkedSum(
                                            d, held, QStringLiteral("s.U%1").arg(p)),
                                        store::sql::checkedSum(
                                            d, held, QStringLiteral("s.D%1").arg(p)));
                    updates << QStringLiteral("%1 = CASE WHEN excluded.%1 IS NULL THEN"
                                              " GLActual.%1 ELSE %2 END")
                                   .arg(field,
                                       store::sql::checkedSum(d,
                                           QStringLiteral("coalesce(GLActual.%1, 0)").arg(field),
                                           QStringLiteral("excluded.%1").arg(field)));
                }
                QStringList amounts;
                for (int p = 1; p <= periodsPerYear; ++p)
                    amounts << amountField(p);
                return QStringLiteral(
                    "WITH s (%1) AS (VALUES %2)"
                    " INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget, %3)"
                    " SELECT s.Acc, s.Yr, CAST(?%4 AS TEXT), %5 FROM s LEFT JOIN GLActual a"
                    " ON a.GLAccountID = s.Acc AND a.GLYear = s.Yr WHERE s.Acc IS NOT NULL"
                    " ON CONFLICT (GLAccountID, GLYear) DO UPDATE SET %6")
                    .arg(names.join(QLatin1String(", ")), places(perRow),
                        amounts.join(QLatin1String(", ")), QString::number(group * perRow + 1),
                        inserted.join(QLatin1String(", ")), updates.join(QLatin1String(", ")));
            };
            static const QString onSqlite = make(store::Dialect::sqlite);
            static const QString onServer = make(store::Dialect::server);
            return dialect == store::Dialect::server ? onServer : onSqlite;
        }

        void writeTotals(const std::vector<Voucher> &vouchers)
        {
            // By account and year, in the order first touched (as the voucher by voucher
            // writing inserts the rows).
            std::vector<std::pair<std::pair<qint64, int>, YearSums>> sums;
            QHash<QPair<qint64, int>, size_t> place;
            const auto addInto = [&](qint64 account, core::YearPeriod when, qint64 amount) {
                if (!isLedgerPeriod(when.period))
                    return;
                const QPair<qint64, int> key(account, when.year);
                auto it = place.constFind(key);
                if (it == place.constEnd()) {
                    it = place.insert(key, sums.size());
                    sums.push_back({ { account, when.year }, YearSums() });
                }
                add(sums[*it].second[size_t(when.period - 1)], amount);
            };
            for (const Voucher &v : vouchers) {
                const Header &h = *v.header;
                const core::YearPeriod when { h.yearValue(), h.periodValue() };
                const core::YearPeriod next = nextPeriod(when.year, when.period);
                for (const Line &l : v.lines) {
                    addInto(l.account, when, l.amount);
                    if (h.autoReverse)
                        addInto(l.account, next, -l.amount);
                }
            }
            const QVariant marker { QString(store::kActualMarker) };
            for (size_t from = 0; from < sums.size(); from += group) {
                store::Statement st = db_.prepare(upsertSql(db_.dialect()));
                for (int i = 0; i < group; ++i) {
                    const size_t k = from + size_t(i);
                    const int at = i * perRow + 1;
                    if (k >= sums.size()) {
                        for (int f = 0; f < perRow; ++f)
                            st.bind(at + f, QVariant());
                        continue;
                    }
                    const auto &[key, year] = sums[k];
                    st.bind(at, key.first);
                    st.bind(at + 1, qint64(key.second));
                    for (int p = 0; p < periodsPerYear; ++p) {
                        const PeriodSum &s = year[size_t(p)];
                        const int field = at + 2 + p * 3;
                        st.bind(field, s.touched ? QVariant(s.net) : QVariant());
                        st.bind(field + 1, s.touched ? QVariant(s.up) : QVariant());
                        st.bind(field + 2, s.touched ? QVariant(s.down) : QVariant());
                    }
                }
                st.bind(group * perRow + 1, marker);
                st.run();
            }
        }

        store::Database &db_;
    };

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
    case Refusal::AmountOverflow:
        why = QStringLiteral("金额超出范围, 无法登帐");
        break;
    }
    return QStringLiteral("凭证 %1 (%2/%3): %4").arg(jvNumber).arg(period).arg(year).arg(why);
}

core::PostingNote RefusedVoucher::note() const
{
    return { jvId, int(reason), text() };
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
    store::Transaction tx(db);
    bool rollback = false;
    Voucher v { readHeader(db, jvId), {} };
    if (v.header)
        v.lines = readLines(db, jvId);
    store::AutoIncRun numbers = historyNumbers(db);
    Outcome outcome = postOne(db, jvId, v, numbers, &rollback);
    if (rollback)
        tx.rollback();
    else
        tx.commit();
    return std::move(outcome.refused);
}

namespace {

    class VoucherPosting final : public core::DocumentPosting
    {
    public:
        VoucherPosting(store::Database &db, PostingShape shape)
            : db_(db)
            , numbers_(historyNumbers(db))
            , sets_(shape == PostingShape::Sets)
        { }

        void runBegins(const std::vector<qint64> &ids) override
        {
            window_ = std::make_unique<VoucherWindow>(db_, ids);
        }

        void batchBegun() override
        {
            window_->forget();
            numbers_.forget();
            pending_.clear();
            pendingIds_.clear();
        }

        bool writesTogether() const override { return sets_; }

        void batchTogether(bool together) override { together_ = together; }

        void batchEnds() override { writePending(); }

        core::PostedDocument post(qint64 jvId, int index) override
        {
            if (sets_ && together_)
                return leave(jvId, window_->take(index));
            bool rollback = false;
            const Outcome outcome = postOne(db_, jvId, window_->take(index), numbers_, &rollback);
            if (outcome.refused)
                return core::PostedDocument::refusal(outcome.refused->note(), rollback);
            core::PostedDocument posted;
            posted.rows = outcome.historyRows;
            return posted;
        }

    private:
        // Writes the vouchers left so far. The ids stay: a voucher written is posted for the
        // rest of the batch.
        void writePending()
        {
            if (pending_.empty())
                return;
            std::vector<Voucher> vouchers = std::move(pending_);
            pending_.clear();
            SetWriter(db_).write(vouchers, numbers_);
        }

        // Checks the voucher and leaves its writing to the end of its group or batch.
        core::PostedDocument leave(qint64 jvId, Voucher v)
        {
            const std::optional<Header> &h = v.header;
            if (!h)
                return core::PostedDocument::refusal(
                    refusal(jvId, h, Refusal::NotFound, Money()).note());
            // Twice in a batch: the second finds it posted, as when written at once.
            if (pendingIds_.contains(jvId))
                return core::PostedDocument::refusal(
                    refusal(jvId, h, Refusal::AlreadyPosted, Money()).note());
            Money sum;
            if (const std::optional<Refusal> reason = check(*h, v.lines, &sum))
                return core::PostedDocument::refusal(refusal(jvId, h, *reason, sum).note());
            core::PostedDocument posted;
            posted.rows = int(v.lines.size()) * (h->autoReverse ? 2 : 1);
            pendingIds_.insert(jvId);
            pending_.push_back(std::move(v));
            // A full group is written at once, so that the batch's length counts its writing.
            if (pending_.size() >= size_t(SetWriter::group))
                writePending();
            return posted;
        }

        store::Database &db_;
        store::AutoIncRun numbers_;
        std::unique_ptr<VoucherWindow> window_;
        const bool sets_;
        bool together_ = true;
        std::vector<Voucher> pending_; // checked, left to batchEnds()
        QSet<qint64> pendingIds_;
    };

} // namespace

PostingShape fasterShape(const store::Database &db)
{
    return db.dialect() == store::Dialect::server ? PostingShape::Sets : PostingShape::RowByRow;
}

std::unique_ptr<core::DocumentPosting> voucherPosting(store::Database &db)
{
    return voucherPostingAs(db, fasterShape(db));
}

std::unique_ptr<core::DocumentPosting> voucherPostingAs(store::Database &db, PostingShape shape)
{
    return std::make_unique<VoucherPosting>(db, shape);
}

core::PostingResult postUnpostedVouchers(store::Database &db, const core::PostingProgress &progress)
{
    return core::runPosting(db, *voucherPosting(db), unpostedVoucherIds(db), progress);
}

UnpostResult unpostVoucher(store::Database &db, qint64 jvId)
{
    store::Transaction tx(db);
    const std::optional<Header> h = readHeader(db, jvId);
    if (!h || !h->posted)
        throw Error(QStringLiteral("该凭证已经被另一用户反过帐."));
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
    result.historyRowsRemoved = db.changedRows();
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
    try {
        for (const Line &l : lines) {
            totals.add(l.account, when, -l.amount);
            if (h->autoReverse)
                totals.add(l.account, next, l.amount);
        }
    } catch (const TotalOverflow &) {
        throw Error(QStringLiteral("金额超出范围, 无法反登帐"));
    }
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

HeaderError voucherHeaderError(
    const QVariant &number, const QVariant &date, const QVariant &period, const QVariant &year)
{
    const auto required = [](const char *name) {
        return QStringLiteral("字段 '%1' 必须输入数值...").arg(QString::fromUtf8(name));
    };
    if (number.isNull())
        return { HeaderField::Number, required("编号") };
    if (date.isNull())
        return { HeaderField::Date, required("日期") };
    if (period.isNull())
        return { HeaderField::Period, required("会计期间") };
    if (!isLedgerPeriod(period.toInt()))
        return { HeaderField::Period,
            QStringLiteral("月份不合法...\r会计期间必须在 1 和 %1 之间").arg(periodsPerYear) };
    if (year.isNull())
        return { HeaderField::Year, required("年度") };
    return {};
}

} // namespace ledger
