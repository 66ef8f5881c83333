/*
 * Turns payable invoices into ledger vouchers, one at a time or as a run over those still
 * unposted. A run collects the ids first, then hands each to the same single-invoice routine,
 * which reads the invoice again and either returns a refusal or writes. That routine builds the
 * whole voucher in memory and tests it before opening its transaction, so a refusal needs no
 * rollback. The refusal carries the invoice's id, number and reason, and is turned into a note for
 * the run's result.
 */
#include "payables/APInvoicePosting.h"

#include "core/DateText.h"
#include "core/RoundOff.h"
#include "ledger/MasterRecords.h"
#include "ledger/VoucherWriter.h"
#include "payables/APChequePosting.h"
#include "store/Database.h"
#include "store/SqlDialect.h"
#include "store/Transaction.h"

namespace payables {

QString invoiceType()
{
    return QStringLiteral("票据");
}

std::vector<core::PostingLock> invoicePostingLocks()
{
    return {
        { QStringLiteral("JVCtl"), QStringLiteral("无法打开凭证控制表.") },
        { QStringLiteral("APInv"), QStringLiteral("无法锁定单据表...该表正在被另一任务更新.") },
        { QStringLiteral("VBalance"),
            QStringLiteral("无法锁定供应商结算表... 该表正在被另一任务更新.") },
    };
}

QString RefusedInvoice::text() const
{
    // A new reason needs its own case here; without one the text ends after the colon with no
    // cause.
    QString why;
    switch (reason) {
    case InvoiceRefusal::AlreadyPosted:
        why = QStringLiteral("已经登帐");
        break;
    case InvoiceRefusal::NotFound:
        why = QStringLiteral("未找到");
        break;
    case InvoiceRefusal::LinesUnlikeAmount:
        why = QStringLiteral("分配与单据金额不符");
        break;
    case InvoiceRefusal::NoLines:
        why = QStringLiteral("没有分配");
        break;
    case InvoiceRefusal::NoLineAccount:
        why = QStringLiteral("分配科目未找到");
        break;
    case InvoiceRefusal::NoPayablesAccount:
        why = QStringLiteral("应付帐科目未输入");
        break;
    case InvoiceRefusal::NoExchangeAccount:
        why = QStringLiteral("汇兑损益科目未输入");
        break;
    case InvoiceRefusal::PeriodOutOfRange:
        why = QStringLiteral("会计期间不合法");
        break;
    case InvoiceRefusal::VoucherRefused:
        why = QStringLiteral("凭证不能写入");
        break;
    }
    QString line = QStringLiteral("应付票据 ") + number + QStringLiteral(": ") + why;
    if (!detail.isEmpty())
        line += QStringLiteral(" (") + detail + QStringLiteral(")");
    return line;
}

core::PostingNote RefusedInvoice::note() const
{
    return { id, int(reason), text() };
}

// The join matches the one in postInvoice, so an invoice whose vendor is gone is left out here
// instead of being refused as not found on each run.
std::vector<qint64> unpostedInvoiceIds(store::Database &db)
{
    std::vector<qint64> ids;
    store::Statement st = db.prepare(
        QStringLiteral("SELECT I.APInvoiceID FROM APInv I INNER JOIN Vendor V"
                       " ON I.VendorID = V.VendorID WHERE (I.Posted = 0 OR I.Posted IS NULL)"
                       " ORDER BY I.APInvoiceID"));
    while (st.step())
        ids.push_back(st.columnInt64(0));
    return ids;
}

namespace {

    // An empty amount counts as zero, so it still takes part in the total.
    Money storedMoney(const QVariant &stored)
    {
        return Money::fromRaw(stored.isNull() ? 0 : stored.toLongLong());
    }

    // Keeps an empty key apart from key 0, which would be lost if null were read as a number.
    std::optional<qint64> storedKey(const QVariant &v)
    {
        return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
    }

    struct Distribution
    {
        int seq = 0;
        std::optional<qint64> account;
        Money amount;
    };

} // namespace

std::optional<RefusedInvoice> postInvoice(
    store::Database &db, qint64 id, const QDate &postingDay, int *rows)
{
    if (rows)
        *rows = 0;
    store::Statement head = db.prepare(
        QStringLiteral("SELECT I.InvoiceNo, I.VendorID, I.InvoiceAmount, I.GLYear, I.GLPeriod,"
                       " I.Posted, V.CurrencyID FROM APInv I INNER JOIN Vendor V"
                       " ON I.VendorID = V.VendorID WHERE I.APInvoiceID = ?"));
    head.bind(1, id);
    RefusedInvoice refused;
    refused.id = id;
    // The id stands in for the invoice number until the row is read, so a not-found refusal still
    // names something.
    refused.number = QString::number(id);
    const auto refuse = [&](InvoiceRefusal reason, const QString &detail = QString()) {
        refused.reason = reason;
        refused.detail = detail;
        return std::optional<RefusedInvoice>(refused);
    };
    if (!head.step())
        return refuse(InvoiceRefusal::NotFound);
    refused.number = head.column(0).toString();
    const qint64 vendorId = head.columnInt64(1);
    const Money amount = storedMoney(head.column(2));
    const int year = int(head.columnInt64(3));
    const QVariant periodValue = head.column(4);
    const bool posted = head.columnInt64(5) != 0;
    const std::optional<qint64> currencyId = storedKey(head.column(6));
    if (posted)
        return refuse(InvoiceRefusal::AlreadyPosted);
    // An empty period becomes 0 and is caught by the range test below.
    const int period = periodValue.isNull() ? 0 : periodValue.toInt();
    if (period < 1 || period > 12)
        return refuse(InvoiceRefusal::PeriodOutOfRange);

    // Every check before the first write.
    std::vector<Distribution> lines;
    Money distributed;
    store::Statement det = db.prepare(QStringLiteral(
        "SELECT Seq, GLAccountID, GLAmount FROM APInvDet WHERE APInvoiceID = ? ORDER BY Seq"));
    det.bind(1, id);
    while (det.step()) {
        lines.push_back(
            { int(det.columnInt64(0)), storedKey(det.column(1)), storedMoney(det.column(2)) });
        distributed += lines.back().amount;
    }
    if (lines.empty())
        return refuse(InvoiceRefusal::NoLines);
    // The comparison is exact, with no tolerance: the voucher's debits come from the lines and its
    // credit from the header amount, so they balance before conversion only if the two agree.
    if (distributed != amount)
        return refuse(InvoiceRefusal::LinesUnlikeAmount,
            distributed.toString(2) + QStringLiteral(" / ") + amount.toString(2));
    for (const Distribution &l : lines) {
        if (!l.account || !ledger::accountExists(db, *l.account))
            return refuse(InvoiceRefusal::NoLineAccount, QString::number(l.seq));
    }

    // Both accounts stay empty when the vendor has no currency or the currency row is gone, which
    // ends in the payables refusal. The exchange account may be missing as long as no difference
    // arises.
    std::optional<qint64> payables, exchange;
    double rate = 0;
    if (currencyId) {
        store::Statement cur = db.prepare(
            QStringLiteral("SELECT APGLAccountID, GainLossExchangeGLAccntID, ExchangeRate"
                           " FROM Currency WHERE CurrencyID = ?"));
        cur.bind(1, *currencyId);
        if (cur.step()) {
            payables = storedKey(cur.column(0));
            exchange = storedKey(cur.column(1));
            rate = cur.column(2).isNull() ? 0 : cur.column(2).toDouble();
        }
    }
    if (!payables || !ledger::accountExists(db, *payables))
        return refuse(InvoiceRefusal::NoPayablesAccount);

    ledger::VoucherDraft draft;
    draft.year = year;
    draft.period = period;
    draft.source = payablesSource();
    draft.transType = invoiceType();
    draft.transDate = postingDay;
    draft.description = QStringLiteral("应付票据 ") + refused.number;
    draft.links.vendorId = vendorId;
    draft.links.apInvoiceId = id;
    for (const Distribution &l : lines)
        draft.lines.emplace_back(l.account, l.amount, true, l.seq);
    const int last = lines.back().seq;
    draft.lines.emplace_back(payables, -amount, false, last + 1);
    draft.exchangeRate = rate;
    draft.exchangeAccountId = exchange;
    // The position just after the payable credit: three distribution lines and the credit give 4.
    draft.differenceAt = draft.lines.size();
    draft.differenceSeq = last + 2;
    // Each line is rounded by itself before the sum, since rounding the total could differ. Three
    // lines of 0.33 at 1.25 become 0.41 each, a difference of 0.24, while 0.99 converted whole
    // gives 1.24 and 0.25. A rate of 0, which an empty rate becomes, or 1 skips this.
    if (rate != 0 && rate != 1) {
        Money difference;
        for (const Distribution &l : lines)
            difference += Money::fromDouble(core::roundCents(
                              static_cast<long double>(rate) * l.amount.toLongDouble()))
                - l.amount;
        if (!difference.isZero() && (!exchange || !ledger::accountExists(db, *exchange)))
            return refuse(InvoiceRefusal::NoExchangeAccount);
    }
    // Only the first problem is passed on as the detail.
    const std::vector<ledger::VoucherProblem> problems = ledger::voucherProblems(draft);
    if (!problems.empty())
        return refuse(InvoiceRefusal::VoucherRefused, problems.front().text());

    // The writes.
    store::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE APInv SET Posted = 1 WHERE APInvoiceID = ?"), { id });
    // A vendor without a balance row gets one holding the amount; otherwise the amount is added,
    // an empty balance counting as 0. Without coalesce, null plus the amount would stay null.
    static const QString balance = store::sql::upsert(QStringLiteral("VBalance"),
        { QStringLiteral("VendorID"), QStringLiteral("Balance") },
        { QStringLiteral("?1"), QStringLiteral("?2") }, { QStringLiteral("VendorID") },
        QStringLiteral("Balance = coalesce(VBalance.Balance, 0) + excluded.Balance"));
    db.exec(balance, { vendorId, qint64(amount.raw()) });
    // Counts the two statements above, the voucher lines the writer reports and one more: four
    // lines give 7.
    const int written = 2 + ledger::writeVoucher(db, draft).lines + 1;
    tx.commit();
    // Set only after the commit, so a refusal or an exception leaves the caller's count at 0.
    if (rows)
        *rows = written;
    return std::nullopt;
}

std::unique_ptr<core::DocumentPosting> invoicePosting(store::Database &db)
{
    return core::postingBy(db, [](store::Database &d, qint64 id) {
        // The day is taken anew for each invoice, so a run that passes midnight dates the later
        // vouchers on the new day.
        int rows = 0;
        if (const std::optional<RefusedInvoice> refused = postInvoice(d, id, core::today(), &rows))
            return core::PostedDocument::refusal(refused->note());
        core::PostedDocument done;
        done.rows = rows;
        return done;
    });
}

core::PostingResult postUnpostedInvoices(store::Database &db)
{
    // The id list is complete before the first posting; an invoice posted by someone else in
    // between is caught by the Posted test in postInvoice.
    const std::unique_ptr<core::DocumentPosting> posting = invoicePosting(db);
    return core::runPosting(db, *posting, unpostedInvoiceIds(db));
}

} // namespace payables
