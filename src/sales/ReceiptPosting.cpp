/*
 * Posts receipts: flags the receipt, updates its invoices' totals, lowers the party's balance and
 * writes one voucher. postOneReceipt does this for both entry points, postReceipt with its own
 * transaction and receiptPosting inside a run's. It reads the header and the allocations, lets
 * receiptDraft check them and build the voucher, works out the new invoice totals, and only then
 * starts writing, so a refusal has nothing to undo. ReceiptSql builds the statements from a
 * family's ReceiptTables, and its column order is tied to the two read functions.
 */
#include "sales/ReceiptPosting.h"

#include "ledger/LedgerPeriods.h"
#include "ledger/VoucherWriter.h"
#include "store/Database.h"
#include "store/SqlDialect.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <stdexcept>

namespace sales {

namespace {

    // Amounts are stored as whole ten-thousandths, so 125000 reads as 12.50. An empty column
    // converts to 0, which also covers the invoice amounts of an allocation whose invoice is gone.
    Money receiptMoney(const QVariant &stored)
    {
        return Money::fromRaw(stored.toLongLong());
    }

    // Keeps an empty key apart from key 0, so a missing account can be refused instead of being
    // posted to account 0.
    std::optional<qint64> receiptKey(const QVariant &stored)
    {
        if (stored.isNull())
            return std::nullopt;
        return stored.toLongLong();
    }

    // The accounts come through joins: one is empty both when its currency or bank row is missing
    // and when that row has no account, and the refusals treat the two cases alike.
    struct ReceiptHeader
    {
        QString number;
        bool posted = false;
        bool partyFound = false;
        qint64 party = 0;
        QVariant date;
        Money amount;
        int year = 0;
        int period = 0;
        double rate = 0;
        std::optional<qint64> receivableAccount, discountAccount, exchangeAccount, bankAccount;
    };

    // One allocation joined with its invoice. Its own amounts are what this receipt adds; the
    // invoice's amounts are the starting point for the new totals.
    struct ReceiptAllocation
    {
        int seq = 0;
        qint64 invoice = 0;
        bool invoiceFound = false;
        Money payment, discount, writeOff;
        std::optional<qint64> writeOffAccount;
        // The invoice's amounts before this receipt.
        Money invoiceAmount, paid, discTaken, writtenOff;
    };

    // The second parameter is a change, not the new balance. With -150 bound, a balance of 400
    // becomes 250, an empty balance becomes -150, and a party without a balance row gets one
    // holding -150.
    QString receiptBalanceSql(const ReceiptTables &t)
    {
        return store::sql::upsert(t.balanceTable, { t.partyField, QStringLiteral("Balance") },
            { QStringLiteral("?1"), QStringLiteral("?2") }, { t.partyField },
            QStringLiteral("Balance = coalesce(%1.Balance, 0) + excluded.Balance")
                .arg(t.balanceTable));
    }

    // The statements of a family's posting, written once per run rather than per receipt.
    struct ReceiptSql
    {
        // The LEFT JOINs keep the receipt or allocation row when its party, currency, bank or
        // invoice is missing, so the refusal can say what is absent. The key is selected twice for
        // the same reason: once as the row names it, once from the joined table, where NULL means
        // not found.
        explicit ReceiptSql(const ReceiptTables &t)
            : receipt(QStringLiteral(
                "SELECT P.ChequeNo, P.Posted, P.%2, Pa.%2, P.PaymentDate, P.ChequeAmount,"
                " P.GLYear, P.GLPeriod, Cur.ExchangeRate, Cur.ARGLAccountID,"
                " Cur.ARDiscGLAccountID, Cur.GainLossExchangeGLAccntID, B.BankGLAccountID"
                " FROM %1 P LEFT JOIN %3 Pa ON Pa.%2 = P.%2"
                " LEFT JOIN Currency Cur ON Cur.CurrencyID = Pa.CurrencyID"
                " LEFT JOIN Bank B ON B.BankID = P.BankID WHERE P.PaymentID = ?")
                          .arg(t.receiptTable, t.partyField, t.partyTable))
            , allocations(QStringLiteral(
                  "SELECT A.Seq, A.%3, I.%3, A.PaymentAmount, A.DiscTakenAmount,"
                  " A.WriteOffAmount, A.WriteOffGLAccountID, I.InvoiceAmount, I.PaidAmount,"
                  " I.DiscTakenAmount, I.WriteOffAmount"
                  " FROM %1 A LEFT JOIN %2 I ON I.%3 = A.%3"
                  " WHERE A.PaymentID = ? ORDER BY A.Seq")
                              .arg(t.allocationTable, t.invoiceTable, t.invoiceKeyField))
            , posted(QStringLiteral("UPDATE %1 SET Posted = 1 WHERE PaymentID = ?")
                         .arg(t.receiptTable))
            , invoice(QStringLiteral("UPDATE %1 SET PaidAmount = ?, DiscTakenAmount = ?,"
                                     " WriteOffAmount = ?, Owing = ? WHERE %2 = ?")
                          .arg(t.invoiceTable, t.invoiceKeyField))
            , balance(receiptBalanceSql(t))
        { }

        QString receipt, allocations, posted, invoice, balance;
    };

    // Reads the columns by position, so a change to the select list in ReceiptSql::receipt must be
    // repeated here. Returns nothing when the receipt no longer exists.
    std::optional<ReceiptHeader> readReceipt(store::Database &db, const ReceiptSql &sql, qint64 id)
    {
        store::Statement st = db.prepare(sql.receipt);
        st.bind(1, id);
        if (!st.step())
            return std::nullopt;
        ReceiptHeader h;
        h.number = st.column(0).toString();
        h.posted = st.column(1).toBool();
        h.party = st.column(2).toLongLong();
        h.partyFound = !st.column(3).isNull();
        h.date = st.column(4);
        h.amount = receiptMoney(st.column(5));
        h.year = st.column(6).toInt();
        // An empty period becomes 0, which the period check in receiptDraft refuses.
        h.period = st.column(7).isNull() ? 0 : st.column(7).toInt();
        // Without a currency row the rate is 0 and the three currency accounts below are empty.
        h.rate = st.column(8).toDouble();
        h.receivableAccount = receiptKey(st.column(9));
        h.discountAccount = receiptKey(st.column(10));
        h.exchangeAccount = receiptKey(st.column(11));
        h.bankAccount = receiptKey(st.column(12));
        return h;
    }

    // The rows arrive in Seq order, and receiptDraft depends on it: it takes the last element's
    // Seq as the highest when it numbers the exchange difference line.
    std::vector<ReceiptAllocation> readReceiptAllocations(
        store::Database &db, const ReceiptSql &sql, qint64 id)
    {
        store::Statement st = db.prepare(sql.allocations);
        st.bind(1, id);
        std::vector<ReceiptAllocation> lines;
        while (st.step()) {
            ReceiptAllocation a;
            a.seq = st.column(0).toInt();
            a.invoice = st.column(1).toLongLong();
            a.invoiceFound = !st.column(2).isNull();
            a.payment = receiptMoney(st.column(3));
            a.discount = receiptMoney(st.column(4));
            a.writeOff = receiptMoney(st.column(5));
            a.writeOffAccount = receiptKey(st.column(6));
            a.invoiceAmount = receiptMoney(st.column(7));
            a.paid = receiptMoney(st.column(8));
            a.discTaken = receiptMoney(st.column(9));
            a.writtenOff = receiptMoney(st.column(10));
            lines.push_back(a);
        }
        return lines;
    }

    // The voucher of the receipt, or why it cannot be written; `settled` gets S. Throws
    // std::overflow_error.
    std::optional<RefusedReceipt> receiptDraft(qint64 id, const ReceiptTables &t,
        const ReceiptHeader &h, const std::vector<ReceiptAllocation> &lines,
        ledger::VoucherDraft &d, Money &settled)
    {
        RefusedReceipt refused { id, h.number, ReceiptRefusal::NotFound, 0, {} };
        auto refuse = [&refused](ReceiptRefusal why, int line = 0) {
            refused.reason = why;
            refused.line = line;
            return refused;
        };
        if (!ledger::isLedgerPeriod(h.period))
            return refuse(ReceiptRefusal::PeriodOutOfRange);
        Money payments, discounts;
        // The caller later books this total against the party's balance, so it starts from zero
        // here whatever was passed in.
        settled = Money();
        for (const ReceiptAllocation &a : lines) {
            // An allocation whose invoice is gone would unbalance the voucher by its write-off
            // and leave the party's balance apart from its invoices.
            if (!a.invoiceFound)
                return refuse(ReceiptRefusal::InvoiceMissing, a.seq);
            if (!a.writeOff.isZero() && !a.writeOffAccount)
                return refuse(ReceiptRefusal::NoWriteOffAccount, a.seq);
            payments += a.payment;
            discounts += a.discount;
            // Everything that reduces the party's debt counts, not just the money received: a
            // payment of 100 with a discount of 5 and a write-off of 2 settles 107. At rate 1 the
            // voucher is then -107 receivable, 100 bank, 5 discount and 2 write-off, which sums to
            // 0.
            settled += a.payment + a.discount + a.writeOff;
        }
        // Discounts and write-offs are left out of this comparison because they never reach the
        // bank. An amount of 100 against payments of 90 is refused with a difference of 10; a
        // receipt without allocations passes only when its amount is 0.
        if (payments != h.amount) {
            refused.difference = h.amount - payments;
            return refuse(ReceiptRefusal::AmountMismatch);
        }

        d.year = h.year;
        d.period = h.period;
        d.source = t.source;
        d.transType = t.transType;
        d.transDate = h.date.isNull() ? QDate() : store::dateFromStorage(h.date.toString());
        d.description = t.descriptionWord + h.number;
        // A family without a links function leaves the voucher's links as they were constructed.
        if (t.links)
            t.links(d.links, h.party, id);
        d.exchangeRate = h.rate;
        d.exchangeAccountId = h.exchangeAccount;
        d.lines.reserve(lines.size() + 3);
        // Each account is demanded only when its line will be written, so a receipt without a
        // discount can be posted although the currency has no discount account. The receivable
        // carries the opposite sign to the other lines so that the voucher can balance.
        if (!settled.isZero()) {
            if (!h.receivableAccount)
                return refuse(ReceiptRefusal::NoReceivableAccount);
            d.lines.push_back({ h.receivableAccount, -settled, false, 1 });
        }
        if (!h.amount.isZero()) {
            if (!h.bankAccount)
                return refuse(ReceiptRefusal::NoBankAccount);
            d.lines.push_back({ h.bankAccount, h.amount, false, 2 });
        }
        if (!discounts.isZero()) {
            if (!h.discountAccount)
                return refuse(ReceiptRefusal::NoDiscountAccount);
            d.lines.push_back({ h.discountAccount, discounts, true, 3 });
        }
        for (const ReceiptAllocation &a : lines) {
            // The account was checked in the first loop. Adding 3 puts the write-offs after the
            // fixed lines: allocations with Seq 1 and 2 give voucher Seq 4 and 5.
            if (!a.writeOff.isZero())
                d.lines.push_back({ a.writeOffAccount, a.writeOff, true, a.seq + 3 });
        }
        // Amounts that cancel out end here too: payments of 50 and -50 without discount or
        // write-off leave every total at 0.
        if (d.lines.empty())
            return refuse(ReceiptRefusal::NothingToPost);
        // Places the exchange difference after all the lines gathered so far. With a last
        // allocation of Seq 2 it gets Seq 6, one above the highest Seq a write-off can have.
        d.differenceAt = d.lines.size();
        d.differenceSeq = (lines.empty() ? 0 : lines.back().seq) + 4;
        // Translates the ledger's own check into this module's refusals while nothing has been
        // written; the first problem that has a counterpart here decides.
        for (const ledger::VoucherProblem &problem : ledger::voucherProblems(d)) {
            switch (problem.kind) {
            case ledger::VoucherProblem::NoExchangeAccount:
                return refuse(ReceiptRefusal::NoExchangeAccount);
            case ledger::VoucherProblem::PeriodOutOfRange:
                return refuse(ReceiptRefusal::PeriodOutOfRange);
            case ledger::VoucherProblem::Unbalanced:
                refused.difference = problem.difference;
                return refuse(ReceiptRefusal::Unbalanced);
            case ledger::VoucherProblem::LineWithoutAccount:
            case ledger::VoucherProblem::NoLines:
                break; // every line was given its account above, and there is one
            }
        }
        return std::nullopt;
    }

    // Posts one receipt inside the caller's transaction: the rows written, or the refusal with
    // nothing written.
    std::optional<RefusedReceipt> postOneReceipt(
        store::Database &db, const ReceiptTables &t, const ReceiptSql &sql, qint64 id, int *rows)
    {
        *rows = 0;
        const std::optional<ReceiptHeader> h = readReceipt(db, sql, id);
        // There is no ChequeNo to show for a receipt that is gone, so its key stands in as the
        // number.
        if (!h)
            return RefusedReceipt { id, QString::number(id), ReceiptRefusal::NotFound, 0, {} };
        RefusedReceipt refused { id, h->number, ReceiptRefusal::AlreadyPosted, 0, {} };
        // The flag is read again for each receipt at its turn, not taken from the list of ids.
        // Posting a receipt a second time would add its amounts to the invoices and the balance
        // again.
        if (h->posted)
            return refused;
        // Must come before any write: the balance statement inserts a missing row, so it would
        // create a balance for a party that does not exist.
        if (!h->partyFound) {
            refused.reason = ReceiptRefusal::PartyMissing;
            return refused;
        }
        const std::vector<ReceiptAllocation> lines = readReceiptAllocations(db, sql, id);
        ledger::VoucherDraft draft;
        Money settled;
        struct SettledInvoice
        {
            qint64 invoice;
            Money paid, discTaken, writtenOff, owing;
        };
        std::vector<SettledInvoice> invoices;
        // Covers both the voucher's sums and the new invoice totals, so an amount that does not
        // fit becomes a refusal before the first UPDATE.
        try {
            if (std::optional<RefusedReceipt> why = receiptDraft(id, t, *h, lines, draft, settled))
                return why;
            invoices.reserve(lines.size());
            for (const ReceiptAllocation &a : lines) {
                // Owing is derived from the invoice amount and the new totals, not from the stored
                // Owing. An invoice of 1000 with 300 paid that now receives 200 and a discount of
                // 10 has 500 paid, 10 discount and 490 owing.
                SettledInvoice v { a.invoice, a.paid + a.payment, a.discTaken + a.discount,
                    a.writtenOff + a.writeOff, {} };
                v.owing = a.invoiceAmount - v.paid - v.discTaken - v.writtenOff;
                invoices.push_back(v);
            }
        } catch (const std::overflow_error &) {
            refused.reason = ReceiptRefusal::AmountOverflow;
            return refused;
        }

        {
            // Writing starts here. From this point a failure is an exception, not a refusal, and
            // the surrounding transaction has to undo the rows.
            store::Statement st = db.prepare(sql.posted);
            st.bind(1, id);
            st.run();
        }
        {
            store::Statement st = db.prepare(sql.invoice);
            for (const SettledInvoice &v : invoices) {
                st.bind(1, qint64(v.paid.raw()));
                st.bind(2, qint64(v.discTaken.raw()));
                st.bind(3, qint64(v.writtenOff.raw()));
                st.bind(4, qint64(v.owing.raw()));
                st.bind(5, v.invoice);
                st.run();
                // One prepared statement serves all the invoices; it is reset before the next set
                // of values is bound.
                st.reset();
            }
        }
        {
            store::Statement st = db.prepare(sql.balance);
            st.bind(1, h->party);
            // Negated because a receipt lowers what the party owes, and the statement adds
            // whatever it is given.
            st.bind(2, qint64((-settled).raw()));
            st.run();
        }
        // Inside the run's transaction (or postReceipt's): a failure rolls the receipt back whole.
        const ledger::WrittenVoucher voucher = ledger::writeVoucherWithin(db, draft);
        *rows = 2 + int(invoices.size()) + voucher.lines;
        return std::nullopt;
    }

    // Has the signature of ReceiptTables::links; it sets these two links and leaves the others
    // alone.
    void customerLinks(ledger::VoucherLinks &links, qint64 party, qint64 receipt)
    {
        links.customerId = party;
        links.paymentId = receipt;
    }

} // namespace

// The object is built on the first call and lives until the program ends, so receiptPosting may
// keep its address. The values are positional and must follow the member order of ReceiptTables;
// partyWord is omitted and keeps its default.
const ReceiptTables &customerReceipts()
{
    static const ReceiptTables tables { QStringLiteral("ARPmt"), QStringLiteral("ARInvPmt"),
        QStringLiteral("ARPmtCtl"), QStringLiteral("Customer"), QStringLiteral("CustomerID"),
        QStringLiteral("CBalance"), QStringLiteral("ARInv"), QStringLiteral("ARInvoiceID"),
        QStringLiteral("销售"), QStringLiteral("收款"), QStringLiteral("收款单 "),
        QStringLiteral("销售收款单"), &customerLinks };
    return tables;
}

QString RefusedReceipt::text(const ReceiptTables &tables) const
{
    QString why;
    switch (reason) {
    case ReceiptRefusal::AlreadyPosted:
        why = QStringLiteral("已经登帐");
        break;
    case ReceiptRefusal::NotFound:
        why = QStringLiteral("已经被删除");
        break;
    case ReceiptRefusal::PartyMissing:
        why = tables.partyWord + QStringLiteral("不存在");
        break;
    case ReceiptRefusal::PeriodOutOfRange:
        why = QStringLiteral("月份不合法");
        break;
    case ReceiptRefusal::InvoiceMissing:
        why = QStringLiteral("应收单据不存在");
        break;
    case ReceiptRefusal::AmountMismatch:
        // The difference is signed: a negative value means that more was allocated than received.
        why = QStringLiteral("收款金额与分配的收款金额相差 %1").arg(difference.toString(2));
        break;
    case ReceiptRefusal::NothingToPost:
        why = QStringLiteral("没有金额");
        break;
    case ReceiptRefusal::NoReceivableAccount:
        why = QStringLiteral("货币的应收帐款科目未输入");
        break;
    case ReceiptRefusal::NoBankAccount:
        why = QStringLiteral("银行科目未输入");
        break;
    case ReceiptRefusal::NoDiscountAccount:
        why = QStringLiteral("货币的折扣科目未输入");
        break;
    case ReceiptRefusal::NoWriteOffAccount:
        why = QStringLiteral("销帐科目未输入");
        break;
    case ReceiptRefusal::NoExchangeAccount:
        why = QStringLiteral("货币的汇兑损益科目未输入");
        break;
    case ReceiptRefusal::Unbalanced:
        why = QStringLiteral("凭证不平衡, 相差 %1").arg(difference.toString(2));
        break;
    case ReceiptRefusal::AmountOverflow:
        why = QStringLiteral("金额超出范围");
        break;
    }
    // Allocation refusals carry the Seq as line; 0 marks a refusal about the receipt as a whole,
    // which gets no line prefix.
    if (line != 0)
        why = QStringLiteral("第 %1 行: ").arg(line) + why;
    // The three texts are substituted in one call, so a "%" followed by a digit in the receipt's
    // number stays as typed.
    return QStringLiteral("%1 %2: %3").arg(tables.documentWord, number, why);
}

core::PostingNote RefusedReceipt::note(const ReceiptTables &tables) const
{
    return { id, int(reason), text(tables) };
}

// Gathers all the keys before returning, so this query is finished when posting begins to change
// the same table. The inner join leaves out receipts whose party is gone, so a run reports
// PartyMissing only when the party disappears after this list was taken.
std::vector<qint64> unpostedReceiptIds(store::Database &db, const ReceiptTables &t)
{
    store::Statement st = db.prepare(
        QStringLiteral("SELECT P.PaymentID FROM %1 P INNER JOIN %3 C ON P.%2 = C.%2"
                       " WHERE (P.Posted IS NULL OR P.Posted = 0) ORDER BY P.PaymentID")
            .arg(t.receiptTable, t.partyField, t.partyTable));
    std::vector<qint64> ids;
    while (st.step())
        ids.push_back(st.columnInt64(0));
    return ids;
}

std::optional<RefusedReceipt> postReceipt(store::Database &db, qint64 id, const ReceiptTables &t)
{
    store::Transaction tx(db);
    int rows = 0;
    std::optional<RefusedReceipt> refused = postOneReceipt(db, t, ReceiptSql(t), id, &rows);
    // Leaves without a commit; no refusal is returned once writing has begun, so no change is
    // lost.
    if (refused)
        return refused;
    tx.commit();
    return std::nullopt;
}

std::unique_ptr<core::DocumentPosting> receiptPosting(store::Database &db, const ReceiptTables &t)
{
    // A receipt that fails part way has its batch rolled back and the receipts before it redone.
    const ReceiptTables *tables = &t;
    // The statements are moved into the closure, but the tables are kept only by address. The
    // ReceiptTables passed in must therefore outlive the returned posting, which rules out a
    // temporary.
    return core::postingBy(db, [tables, sql = ReceiptSql(t)](store::Database &db, qint64 id) {
        // The row count covers the receipt, the balance, one per allocation and the voucher's
        // lines: with 2 allocations and a reported 5 voucher lines it is 9.
        core::PostedDocument posted;
        if (std::optional<RefusedReceipt> refused
            = postOneReceipt(db, *tables, sql, id, &posted.rows))
            return core::PostedDocument::refusal(refused->note(*tables));
        return posted;
    });
}

core::PostingResult postUnpostedReceipts(
    store::Database &db, const ReceiptTables &t, const core::PostingProgress &progress)
{
    const std::unique_ptr<core::DocumentPosting> posting = receiptPosting(db, t);
    // The list of keys is fixed before the run starts, so receipts entered during the run wait for
    // the next one. Those posted or deleted in the meantime are refused one by one when their turn
    // comes.
    return core::runPosting(db, *posting, unpostedReceiptIds(db, t), progress);
}

} // namespace sales
