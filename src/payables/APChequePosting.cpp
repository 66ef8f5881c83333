/*
 * Turns a numbered cheque into its effects on the payables books: invoices paid, the vendor's
 * balance lowered, a voucher written. postCheque() reads the cheque, its allocations and their
 * invoices, works out the discounts and the voucher draft in memory, and returns a RefusedCheque
 * at the first check that fails; the writes come after the last check. A void cheque leaves early
 * with its posted mark alone. chequePosting() wraps that routine for the posting run, and
 * postNumberedCheques() feeds the run with the identifiers numberedUnpostedChequeIds() finds.
 */
#include "payables/APChequePosting.h"

#include "core/RoundOff.h"
#include "ledger/VoucherWriter.h"
#include "payables/APChequeRules.h"
#include "store/Database.h"
#include "store/SqlDialect.h"
#include "store/Transaction.h"

namespace payables {

QString payablesSource()
{
    return QStringLiteral("应付");
}

QString chequeType()
{
    return QStringLiteral("付款");
}

std::vector<core::PostingLock> chequePostingLocks()
{
    // Each entry pairs a table with the message for a lock that fails. Programs that take shared
    // tables in one common order cannot end up each holding the table the other waits for, so the
    // order matters here.
    return {
        { QStringLiteral("JVCtl"), QStringLiteral("无法打开分类账凭证控制表.") },
        { QStringLiteral("APCheq"),
            QStringLiteral("无法锁上付款单表... this table is being updated by another job.") },
        { QStringLiteral("VBalance"),
            QStringLiteral("无法锁定供应商结算表... 该表正在被另一任务更新.") },
        { QStringLiteral("APInv"), QStringLiteral("无法锁定单据表...该表正在被另一任务更新.") },
    };
}

QString RefusedCheque::text() const
{
    QString why;
    switch (reason) {
    case ChequeRefusal::AlreadyPosted:
        why = QStringLiteral("已经登帐");
        break;
    case ChequeRefusal::NotNumbered:
        why = QStringLiteral("没有付款单号");
        break;
    case ChequeRefusal::NotFound:
        why = QStringLiteral("未找到");
        break;
    case ChequeRefusal::InvoiceMissing:
        why = QStringLiteral("应付单据已经不存在");
        break;
    case ChequeRefusal::AmountUnlikeAllocations:
        why = QStringLiteral("付款单金额与分配不符");
        break;
    case ChequeRefusal::NoPayablesAccount:
        why = QStringLiteral("应付帐科目未输入");
        break;
    case ChequeRefusal::NoBankAccount:
        why = QStringLiteral("银行科目未输入");
        break;
    case ChequeRefusal::NoDiscountAccount:
        why = QStringLiteral("折扣科目未输入");
        break;
    case ChequeRefusal::NoExchangeAccount:
        why = QStringLiteral("汇兑损益科目未输入");
        break;
    case ChequeRefusal::PeriodOutOfRange:
        why = QStringLiteral("会计期间不合法");
        break;
    case ChequeRefusal::VoucherRefused:
        why = QStringLiteral("凭证不能写入");
        break;
    }
    QString line = QStringLiteral("付款单 ") + number + QStringLiteral(": ") + why;
    if (!detail.isEmpty())
        line += QStringLiteral(" (") + detail + QStringLiteral(")");
    return line;
}

core::PostingNote RefusedCheque::note() const
{
    return { id, int(reason), text() };
}

std::vector<qint64> numberedUnpostedChequeIds(store::Database &db)
{
    std::vector<qint64> ids;
    // In SQL, Posted = 0 is not true for an empty Posted, hence the separate NULL test. The list
    // is complete before a cheque is posted, so postCheque() checks number and posted mark again
    // for each one.
    store::Statement st = db.prepare(
        QStringLiteral("SELECT ChequeID FROM APCheq WHERE (Posted = 0 OR Posted IS NULL)"
                       " AND ChequeNo IS NOT NULL ORDER BY ChequeID"));
    while (st.step())
        ids.push_back(st.columnInt64(0));
    return ids;
}

namespace {

    // Money is stored as its raw integer; an empty column counts as zero, so it can be summed and
    // compared without a special case.
    Money postedMoney(const QVariant &stored)
    {
        return Money::fromRaw(stored.isNull() ? 0 : stored.toLongLong());
    }

    // Keeps an empty key apart from key 0, which is a real identifier: the first cheque of a
    // company has it.
    std::optional<qint64> storedKey(const QVariant &v)
    {
        return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
    }

    struct Allocation
    {
        qint64 invoiceId = 0;
        Money payment;
    };

    struct InvoiceRow
    {
        qint64 id = 0;
        ChequeInvoice amounts;
    };

} // namespace

// Works in three stages: read, check, write. Nothing is returned on success; rows, when given, is
// zeroed first and set only after the commit, so a refusal leaves it at 0.
std::optional<RefusedCheque> postCheque(store::Database &db, qint64 id, int *rows)
{
    if (rows)
        *rows = 0;
    // The outer join keeps a cheque without a vendor, as a void one may be; an inner join would
    // report it as not found.
    store::Statement head = db.prepare(
        QStringLiteral("SELECT C.ChequeNo, C.VendorID, C.BankID, C.GLYear, C.GLPeriod,"
                       " C.ChequeDate, C.ChequeAmount, C.Posted, C.Void, V.CurrencyID"
                       " FROM APCheq C LEFT OUTER JOIN Vendor V ON C.VendorID = V.VendorID"
                       " WHERE C.ChequeID = ?"));
    head.bind(1, id);
    RefusedCheque refused;
    refused.id = id;
    // Until the cheque number is known, the refusal names the cheque by its identifier.
    refused.number = QString::number(id);
    if (!head.step()) {
        refused.reason = ChequeRefusal::NotFound;
        return refused;
    }
    if (head.column(0).isNull()) {
        refused.reason = ChequeRefusal::NotNumbered;
        return refused;
    }
    const qint64 chequeNo = head.columnInt64(0);
    refused.number = QString::number(chequeNo);
    const std::optional<qint64> vendorId = storedKey(head.column(1));
    const std::optional<qint64> bankId = storedKey(head.column(2));
    const int year = int(head.columnInt64(3));
    const int period = int(head.columnInt64(4));
    const QDate chequeDate = head.column(5).toDate();
    const Money amount = postedMoney(head.column(6));
    const bool posted = head.columnInt64(7) != 0;
    const bool isVoid = head.columnInt64(8) != 0;
    const std::optional<qint64> currencyId = storedKey(head.column(9));
    if (posted) {
        refused.reason = ChequeRefusal::AlreadyPosted;
        return refused;
    }

    store::Transaction tx(db);
    const auto markPosted = [&] {
        db.exec(QStringLiteral("UPDATE APCheq SET Posted = 1 WHERE ChequeID = ?"), { id });
    };
    // A void cheque keeps only its number: it is marked posted and nothing else.
    if (isVoid) {
        // This branch comes before the allocation, period and account checks, so a void cheque is
        // posted whatever its amount, vendor or period hold.
        markPosted();
        tx.commit();
        if (rows)
            *rows = 1;
        return std::nullopt;
    }

    // Every check before the first write.
    std::vector<Allocation> allocations;
    store::Statement alloc = db.prepare(QStringLiteral(
        "SELECT APInvoiceID, PaymentAmount FROM APInvChq WHERE ChequeID = ? ORDER BY Seq"));
    alloc.bind(1, id);
    Money allocated;
    while (alloc.step()) {
        allocations.push_back({ alloc.columnInt64(0), postedMoney(alloc.column(1)) });
        allocated += allocations.back().payment;
    }
    std::vector<InvoiceRow> invoices;
    // invoices gets one row per allocation, in the same order; the discount loop below relies on
    // that to match the two by index.
    for (const Allocation &a : allocations) {
        store::Statement inv = db.prepare(
            QStringLiteral("SELECT InvoiceAmount, PaidAmount, DiscountAmount, Owing, DiscountDate,"
                           " DiscountTaken FROM APInv WHERE APInvoiceID = ?"));
        inv.bind(1, a.invoiceId);
        if (!inv.step()) {
            refused.reason = ChequeRefusal::InvoiceMissing;
            refused.detail = QString::number(a.invoiceId);
            return refused;
        }
        InvoiceRow row;
        row.id = a.invoiceId;
        row.amounts.invoiceAmount = postedMoney(inv.column(0));
        row.amounts.paidAmount = postedMoney(inv.column(1));
        row.amounts.discountAmount = postedMoney(inv.column(2));
        row.amounts.owing = postedMoney(inv.column(3));
        const QDate discountDate = inv.column(4).toDate();
        if (!inv.column(4).isNull() && discountDate.isValid())
            row.amounts.discountDate = discountDate;
        row.amounts.discountTaken = inv.columnInt64(5) != 0;
        invoices.push_back(row);
    }
    // The comparison is exact. A cheque without allocations sums to zero, so it passes only if its
    // own amount is zero too.
    if (allocated != amount) {
        refused.reason = ChequeRefusal::AmountUnlikeAllocations;
        return refused;
    }

    // The discounts this cheque takes, worked out on copies first.
    Money discount;
    for (InvoiceRow &row : invoices) {
        // The distance of row from the start of the vector is its index, which holds because row
        // is a reference into it; iterating by copy would break this.
        const Allocation &a = allocations[size_t(&row - invoices.data())];
        // applyPayment() changes the amounts in row, which the UPDATE of APInv writes later, and
        // returns the discount taken.
        discount += applyPayment(row.amounts, chequeDate, a.payment);
    }

    // A cheque of zero with no discount moves nothing in the ledger: it needs no period or
    // accounts, yet its invoices and posted mark are still written.
    const bool voucherDue = !amount.isZero() || !discount.isZero();
    ledger::VoucherDraft draft;
    if (voucherDue) {
        if (period < 1 || period > 12) {
            refused.reason = ChequeRefusal::PeriodOutOfRange;
            return refused;
        }
        std::optional<qint64> payables, discounts, exchange;
        double rate = 0;
        if (currencyId) {
            store::Statement cur = db.prepare(
                QStringLiteral("SELECT APGLAccountID, APDiscGLAccountID, GainLossExchangeGLAccntID,"
                               " ExchangeRate FROM Currency WHERE CurrencyID = ?"));
            cur.bind(1, *currencyId);
            if (cur.step()) {
                payables = storedKey(cur.column(0));
                discounts = storedKey(cur.column(1));
                exchange = storedKey(cur.column(2));
                rate = cur.column(3).isNull() ? 0 : cur.column(3).toDouble();
            }
        }
        std::optional<qint64> bankAccount;
        if (bankId) {
            store::Statement bank
                = db.prepare(QStringLiteral("SELECT BankGLAccountID FROM Bank WHERE BankID = ?"));
            bank.bind(1, *bankId);
            if (bank.step())
                bankAccount = storedKey(bank.column(0));
        }
        // The payables line clears the payment plus the discount: 980.00 paid with a 20.00
        // discount gives 1000.00, against -980.00 for the bank and -20.00 for the discount, which
        // add up to zero. An account is demanded only for a line that will be written.
        const Money payablesAmount = amount + discount;
        if (!payablesAmount.isZero() && !payables) {
            refused.reason = ChequeRefusal::NoPayablesAccount;
            return refused;
        }
        if (!amount.isZero() && !bankAccount) {
            refused.reason = ChequeRefusal::NoBankAccount;
            return refused;
        }
        if (!discount.isZero() && !discounts) {
            refused.reason = ChequeRefusal::NoDiscountAccount;
            return refused;
        }

        draft.year = year;
        draft.period = period;
        draft.source = payablesSource();
        draft.transType = chequeType();
        draft.transDate = chequeDate;
        draft.description = QStringLiteral("付款单 ") + QString::number(chequeNo);
        draft.links.vendorId = vendorId;
        draft.links.chequeId = id;
        // Fixed slots: payables 1, bank 2, discount 3 (converted), exchange difference 4.
        if (!payablesAmount.isZero())
            draft.lines.emplace_back(payables, payablesAmount, false, 1);
        if (!amount.isZero())
            draft.lines.emplace_back(bankAccount, -amount, false, 2);
        if (!discount.isZero()) {
            draft.lines.emplace_back(discounts, -discount, true, 3);
            draft.exchangeRate = rate;
            draft.exchangeAccountId = exchange;
            // The count of lines so far marks the place right after the discount line: 3 with all
            // three lines, 2 when the cheque amount is zero and the bank line is left out.
            draft.differenceAt = draft.lines.size();
            draft.differenceSeq = 4;
            // A rate of 0 stands for a missing one, and 1 converts to the same amount, so neither
            // is tested. At rate 2 a discount of 20.00 becomes 40.00, and the difference calls for
            // an exchange account.
            if (rate != 0 && rate != 1) {
                const Money converted = Money::fromDouble(
                    core::roundCents(static_cast<long double>(rate) * discount.toLongDouble()));
                if (converted != discount && !exchange) {
                    refused.reason = ChequeRefusal::NoExchangeAccount;
                    return refused;
                }
            }
        }
        // The draft is checked while nothing is written yet; of several problems only the first
        // goes into the refusal.
        const std::vector<ledger::VoucherProblem> problems = ledger::voucherProblems(draft);
        if (!problems.empty()) {
            refused.reason = ChequeRefusal::VoucherRefused;
            refused.detail = problems.front().text();
            return refused;
        }
    }

    // The writes.
    markPosted();
    // Counts the rows written: a cheque paying two invoices of a vendor, with a three-line
    // voucher, gives 1 + 2 + 1 + 3 + 1 = 8, the last being the voucher itself.
    int written = 1;
    for (const InvoiceRow &row : invoices) {
        db.exec(QStringLiteral("UPDATE APInv SET PaidAmount = ?, DiscountTaken = ?, Owing = ?"
                               " WHERE APInvoiceID = ?"),
            { qint64(row.amounts.paidAmount.raw()), row.amounts.discountTaken ? 1 : 0,
                qint64(row.amounts.owing.raw()), row.id });
        ++written;
    }
    if (vendorId) {
        // A vendor without a balance row gets one holding the negative amount; otherwise the
        // amount is added to the stored balance, an empty one counting as 0. With 980.00 paid and
        // a 20.00 discount, 1500.00 falls to 500.00.
        static const QString sql = store::sql::upsert(QStringLiteral("VBalance"),
            { QStringLiteral("VendorID"), QStringLiteral("Balance") },
            { QStringLiteral("?1"), QStringLiteral("?2") }, { QStringLiteral("VendorID") },
            QStringLiteral("Balance = coalesce(VBalance.Balance, 0) + excluded.Balance"));
        db.exec(sql, { *vendorId, qint64((-(amount + discount)).raw()) });
        ++written;
    }
    if (voucherDue)
        written += ledger::writeVoucher(db, draft).lines + 1;
    tx.commit();
    if (rows)
        *rows = written;
    return std::nullopt;
}

std::unique_ptr<core::DocumentPosting> chequePosting(store::Database &db)
{
    // The run expects a document result, so a refusal is handed over as its note and a success as
    // its row count.
    return core::postingBy(db, [](store::Database &d, qint64 id) {
        int rows = 0;
        if (const std::optional<RefusedCheque> refused = postCheque(d, id, &rows))
            return core::PostedDocument::refusal(refused->note());
        core::PostedDocument done;
        done.rows = rows;
        return done;
    });
}

core::PostingResult postNumberedCheques(store::Database &db)
{
    const std::unique_ptr<core::DocumentPosting> posting = chequePosting(db);
    return core::runPosting(db, *posting, numberedUnpostedChequeIds(db));
}

} // namespace payables
