/*
 * Posts printed invoices: marks the invoice posted, raises the party's balance, writes a ledger
 * voucher and moves stock for the stocked lines. Single and batch posting both end in postOne,
 * which reads the header and lines and lets draftFor build the whole voucher in memory before the
 * first write, so a refusal leaves the database untouched. postInvoice wraps this in its own
 * transaction, while the batch route leaves transactions to core::runPosting. An InvoiceFamily
 * supplies the table names and words, and the overloads without one use the sales family.
 */
#include "sales/ARInvoicePosting.h"

#include "core/RoundOff.h"
#include "inventory/StockMovement.h"
#include "ledger/LedgerPeriods.h"
#include "ledger/VoucherWriter.h"
#include "store/Database.h"
#include "store/SqlDialect.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <memory>
#include <stdexcept>

namespace sales {

namespace {

    // The stored integer is Money's raw value, not a count of whole currency units; NULL reads as
    // zero.
    Money moneyOf(const QVariant &stored)
    {
        return Money::fromRaw(stored.toLongLong());
    }

    // Keeps NULL apart from a stored 0, which remains a key like other numbers.
    std::optional<qint64> keyOf(const QVariant &stored)
    {
        if (stored.isNull())
            return std::nullopt;
        return stored.toLongLong();
    }

    // The invoice joined with its party, currency and taxes, as readHeader fills it. An empty
    // optional means that the column was NULL or that the joined row does not exist.
    struct Header
    {
        QString number;
        bool posted = false;
        bool printed = false;
        // Taken from the party table's own key, not from the invoice's, so a dangling party key
        // shows up as not found.
        bool partyFound = false;
        qint64 partyId = 0;
        std::optional<qint64> warehouseId;
        QVariant date;
        Money amount;
        int year = 0;
        int period = 0;
        QString taxCodes[2];
        double taxRates[2] = { 0, 0 };
        std::optional<qint64> taxAccounts[2];
        TaxableAmounts taxable;
        double rate = 0;
        std::optional<qint64> receivableAccount;
        std::optional<qint64> exchangeAccount;
    };

    // One invoice line with its accounts and amounts worked out. The cost and amount stay zero
    // when the quantity is not postable; draftFor refuses such a line before it uses them.
    struct Line
    {
        int seq = 0;
        double quantity = 0;
        std::optional<qint64> itemId;
        Money price;
        bool taskLine = false;
        std::optional<qint64> salesAccount;
        std::optional<qint64> cogsAccount;
        std::optional<qint64> stockAccount;
        bool stocked = false;
        Money cost; // round2(quantity x the cost of its costing method)
        Money extAmount; // round2(quantity x price)
    };

    // The SQL of a family's posting, made once per run.
    struct FamilySql
    {
        // The LEFT JOINs keep the invoice row when its party, currency, tax, item or task is gone,
        // so the caller can name the precise reason for a refusal. readHeader and readLines fetch
        // columns by number: adding or moving a column in a SELECT means renumbering them there.
        explicit FamilySql(const InvoiceFamily &f)
            : header(QStringLiteral(
                "SELECT I.InvoiceNo, I.Posted, I.Printed, I.%4, C.%4, I.WarehouseID,"
                " I.InvoiceDate, I.InvoiceAmount, I.GLYear, I.GLPeriod, I.Tax1Code, I.Tax2Code,"
                " I.Tax1Rate, I.Tax2Rate, T1.TaxGLAccountID, T2.TaxGLAccountID,"
                " I.TaxableAmtCode1, I.TaxableAmtCode2, I.TaxableAmtCode3,"
                " I.TaxableAmount1, I.TaxableAmount2, I.TaxableAmount3,"
                " Cur.ExchangeRate, Cur.ARGLAccountID, Cur.GainLossExchangeGLAccntID"
                " FROM %1 I LEFT JOIN %3 C ON C.%4 = I.%4"
                " LEFT JOIN Currency Cur ON Cur.CurrencyID = C.CurrencyID"
                " LEFT JOIN Tax T1 ON T1.TaxID = I.Tax1ID LEFT JOIN Tax T2 ON T2.TaxID = I.Tax2ID"
                " WHERE I.%2 = ?")
                         .arg(f.header, f.key, f.party, f.partyKey))
            , lines(QStringLiteral(
                  "SELECT D.Seq, D.Quantity, D.ItemID, D.UnitPrice, Tk.TaskID, TT.SalesGLAccountID,"
                  " Im.SalesGLAccountID, Im.COGSGLAccountID, Im.InventoryGLAccountID, "
                  "Im.WgtAvgCost,"
                  " Im.StandardCost, Ty.Inventory, Ty.CostingMethod, Im.ItemID"
                  " FROM %1 D LEFT JOIN Item Im ON Im.ItemID = D.ItemID"
                  " LEFT JOIN ItemType Ty ON Ty.ItemTypeID = Im.ItemTypeID"
                  " LEFT JOIN Task Tk ON Tk.TaskID = D.TaskID"
                  " LEFT JOIN TaskType TT ON TT.TaskTypeID = Tk.TaskTypeID"
                  " WHERE D.%2 = ? ORDER BY D.Seq")
                        .arg(f.lines, f.key))
            , markPosted(QStringLiteral("UPDATE %1 SET Posted = 1, ExchangeRate = ? WHERE %2 = ?")
                             .arg(f.header, f.key))
            , addToBalance(store::sql::upsert(f.balance, { f.partyKey, QStringLiteral("Balance") },
                  { QStringLiteral("?1"), QStringLiteral("?2") }, { f.partyKey },
                  QStringLiteral("Balance = coalesce(%1.Balance, 0) + excluded.Balance")
                      .arg(f.balance)))
        { }
        QString header, lines, markPosted, addToBalance;
    };

    std::optional<Header> readHeader(store::Database &db, const FamilySql &sql, qint64 id)
    {
        store::Statement st = db.prepare(sql.header);
        st.bind(1, id);
        if (!st.step())
            return std::nullopt;
        Header h;
        h.number = st.column(0).toString();
        h.posted = st.column(1).toBool();
        h.printed = st.column(2).toBool();
        h.partyId = st.column(3).toLongLong();
        h.partyFound = !st.column(4).isNull();
        h.warehouseId = keyOf(st.column(5));
        h.date = st.column(6);
        h.amount = moneyOf(st.column(7));
        h.year = st.column(8).toInt();
        h.period = st.column(9).isNull() ? 0 : st.column(9).toInt();
        // The two taxes lie side by side in the SELECT: the second one reads columns 11, 13 and
        // 15.
        for (int t = 0; t < 2; ++t) {
            h.taxCodes[t] = st.column(10 + t).toString();
            h.taxRates[t] = st.column(12 + t).toDouble();
            h.taxAccounts[t] = keyOf(st.column(14 + t));
        }
        // Codes and amounts are two runs of three columns, so the third pair is columns 18 and 21.
        for (int a = 0; a < 3; ++a) {
            h.taxable.codes[a] = st.column(16 + a).toString();
            h.taxable.amounts[a] = moneyOf(st.column(19 + a));
        }
        h.rate = st.column(22).toDouble();
        h.receivableAccount = keyOf(st.column(23));
        h.exchangeAccount = keyOf(st.column(24));
        return h;
    }

    // Rounds to two decimals before the value becomes Money. A price of 3.33 times a quantity of
    // 1.25 is 4.1625 and gives 4.16.
    Money cents(long double amount)
    {
        return Money::fromDouble(core::roundCents(amount));
    }

    // Lines come in Seq order, so when several lines are at fault the refusal names the first of
    // them.
    std::vector<Line> readLines(store::Database &db, const FamilySql &sql, qint64 id)
    {
        // A line is a task's when its task exists (a key of 0 being a task like any other); the
        // sales account is then its task type's.
        store::Statement st = db.prepare(sql.lines);
        st.bind(1, id);
        std::vector<Line> lines;
        while (st.step()) {
            Line l;
            l.seq = st.column(0).toInt();
            l.quantity = st.column(1).toDouble();
            // The key comes from the joined item, not from the line, so a line whose item was
            // deleted has no item and is not stocked.
            l.itemId = keyOf(st.column(13));
            l.price = moneyOf(st.column(3));
            l.taskLine = !st.column(4).isNull();
            l.salesAccount = keyOf(st.column(l.taskLine ? 5 : 6));
            l.cogsAccount = keyOf(st.column(7));
            l.stockAccount = keyOf(st.column(8));
            l.stocked = l.itemId && st.column(11).toBool();
            if (inventory::isPostableQuantity(l.quantity)) {
                // Costing method 1 takes the weighted average cost; other values, and NULL, take
                // the standard cost.
                const bool movingAverage = st.column(12).toInt() == 1;
                const Money unitCost = moneyOf(st.column(movingAverage ? 9 : 10));
                l.extAmount = cents(l.price.toLongDouble() * l.quantity);
                l.cost = cents(unitCost.toLongDouble() * l.quantity);
            }
            lines.push_back(l);
        }
        return lines;
    }

    // What draftFor prepares for postOne. The stock lines point into the vector given to draftFor,
    // which must stay alive and unchanged until the movements are written.
    struct Posting
    {
        ledger::VoucherDraft draft;
        std::vector<const Line *> stockLines;
    };

    // The voucher of the invoice, or why it cannot be written. Throws std::overflow_error.
    std::optional<RefusedInvoice> draftFor(const InvoiceFamily &f, qint64 id, const Header &h,
        const std::vector<Line> &lines, const QDate &postingDay, Posting &p)
    {
        // The reason set here is a placeholder; `refuse` replaces it before the value is returned.
        RefusedInvoice refused { id, h.number, InvoiceRefusal::NotFound, 0, {}, &f };
        // Returns a copy of `refused`, so a difference has to be stored in it before this is
        // called.
        auto refuse = [&refused](InvoiceRefusal why, int line = 0) {
            refused.reason = why;
            refused.line = line;
            return refused;
        };
        if (!ledger::isLedgerPeriod(h.period))
            return refuse(InvoiceRefusal::PeriodOutOfRange);
        ledger::VoucherDraft &d = p.draft;
        d.year = h.year;
        d.period = h.period;
        d.source = f.source;
        d.transType = invoiceType();
        d.transDate = postingDay;
        d.description = f.documentName + QLatin1Char(' ') + h.number;
        f.link(d.links, h.partyId, id);
        d.exchangeRate = h.rate;
        d.exchangeAccountId = h.exchangeAccount;
        // Room for up to three entries a line (sales, cost, stock) besides those for the taxes and
        // the receivable; this affects capacity only.
        d.lines.reserve(lines.size() * 3 + 4);

        // Adds up what the header amount has to equal. With 2 × 50.00 and a tax of 7.00 the
        // entries are -100.00 and -7.00, the total is 107.00, and the receivable entry of +107.00
        // balances them.
        Money total;
        for (const Line &l : lines) {
            if (!inventory::isPostableQuantity(l.quantity))
                return refuse(InvoiceRefusal::QuantityOutOfRange, l.seq);
            if (!l.salesAccount)
                return refuse(InvoiceRefusal::NoSalesAccount, l.seq);
            // Credits are negative and debits positive throughout the draft.
            d.lines.push_back({ l.salesAccount, -l.extAmount, true });
            total += l.extAmount;
            if (l.stocked) {
                if (!h.warehouseId)
                    return refuse(InvoiceRefusal::NoWarehouse, l.seq);
                // The cost pair cancels itself out and stays out of `total`. Without both
                // accounts, or with a zero cost, the pair is left out, yet the line still moves
                // stock.
                if (l.cogsAccount && l.stockAccount && !l.cost.isZero()) {
                    d.lines.push_back({ l.cogsAccount, l.cost });
                    d.lines.push_back({ l.stockAccount, -l.cost });
                }
                p.stockLines.push_back(&l);
            }
        }
        // A tax that comes to zero needs no account; one with an amount is refused without it.
        for (int t = 0; t < 2; ++t) {
            const Money tax = invoiceTax(h.taxCodes[t], h.taxRates[t], h.taxable);
            if (tax.isZero())
                continue;
            if (!h.taxAccounts[t])
                return refuse(InvoiceRefusal::NoTaxAccount);
            d.lines.push_back({ h.taxAccounts[t], -tax, true });
            total += tax;
        }
        if (!h.receivableAccount)
            return refuse(InvoiceRefusal::NoReceivableAccount);
        // Uses the amount stored in the header, not the computed total; the comparison below makes
        // sure that they agree.
        d.lines.push_back({ h.receivableAccount, h.amount });
        // The exchange difference follows the receivable line.
        d.differenceAt = d.lines.size();
        if (total != h.amount) {
            // Positive when the header exceeds its parts: a header of 110.00 against 107.00 gives
            // 3.00.
            refused.difference = h.amount - total;
            return refuse(InvoiceRefusal::Unbalanced);
        }
        // The ledger applies its own checks to the finished draft, and the first problem that maps
        // to a refusal is returned.
        for (const ledger::VoucherProblem &problem : ledger::voucherProblems(d)) {
            switch (problem.kind) {
            case ledger::VoucherProblem::NoExchangeAccount:
                return refuse(InvoiceRefusal::NoExchangeAccount);
            case ledger::VoucherProblem::PeriodOutOfRange:
                return refuse(InvoiceRefusal::PeriodOutOfRange);
            case ledger::VoucherProblem::Unbalanced:
                refused.difference = problem.difference;
                return refuse(InvoiceRefusal::Unbalanced);
            case ledger::VoucherProblem::LineWithoutAccount:
            case ledger::VoucherProblem::NoLines:
                break; // every line was given its account above; no line at all is fine
            }
        }
        return std::nullopt;
    }

    // Posts one invoice inside the caller's transaction: the rows written, or the refusal with
    // nothing written.
    std::optional<RefusedInvoice> postOne(store::Database &db, const InvoiceFamily &f,
        const FamilySql &sql, qint64 id, const QDate &postingDay, int *rows)
    {
        *rows = 0;
        const std::optional<Header> h = readHeader(db, sql, id);
        if (!h)
            return RefusedInvoice { id, QString::number(id), InvoiceRefusal::NotFound, 0, {}, &f };
        // The checks run in a fixed order (posted, printed, party), so an invoice failing several
        // of them reports the first.
        RefusedInvoice refused { id, h->number, InvoiceRefusal::AlreadyPosted, 0, {}, &f };
        if (h->posted)
            return refused;
        if (!h->printed) {
            refused.reason = InvoiceRefusal::NotPrinted;
            return refused;
        }
        if (!h->partyFound) {
            refused.reason = InvoiceRefusal::CustomerMissing;
            return refused;
        }
        // Has to outlive `p`'s use below, because p.stockLines points at these elements.
        const std::vector<Line> lines = readLines(db, sql, id);
        Posting p;
        try {
            if (std::optional<RefusedInvoice> why = draftFor(f, id, *h, lines, postingDay, p))
                return why;
        } catch (const std::overflow_error &) {
            refused.reason = InvoiceRefusal::AmountOverflow;
            return refused;
        }

        {
            // Writing starts here, after the last refusal. The rate saved on the invoice is the
            // same one the voucher draft carries.
            store::Statement st = db.prepare(sql.markPosted);
            st.bindAll({ h->rate, id });
            st.run();
        }
        {
            // Inserts the party's balance row or adds to the one it has, counting a NULL balance
            // as zero. The amount is bound in raw units, as the column stores it.
            store::Statement st = db.prepare(sql.addToBalance);
            st.bindAll({ h->partyId, qint64(h->amount.raw()) });
            st.run();
        }
        const ledger::WrittenVoucher voucher = ledger::writeVoucher(db, p.draft);
        *rows = 3 + voucher.lines;
        if (p.stockLines.empty())
            return std::nullopt;

        inventory::StockMovement m;
        // Safe to dereference: draftFor refuses a stocked line without a warehouse, and this point
        // is reached only with stocked lines.
        m.warehouseId = *h->warehouseId;
        m.year = h->year;
        m.period = h->period;
        // The movement carries the invoice's own date, whereas the voucher carries the posting
        // day.
        m.date = h->date.isNull() ? QDate() : store::dateFromStorage(h->date.toString());
        m.transType = f.source;
        m.description = f.documentName + QStringLiteral(": ") + h->number;
        m.sourceField = f.key;
        m.sourceKey = id;
        // Reserves one id for each stocked line in a single step; the loop then hands them out in
        // sequence.
        qint64 movementId = inventory::reserveMovementIds(db, int(p.stockLines.size()));
        for (const Line *l : p.stockLines) {
            m.itemId = *l->itemId;
            m.quantity = l->quantity;
            inventory::writeMovement(db, movementId++, m);
            // The balance falls by the quantity sold, so a line with a negative quantity puts
            // goods back.
            inventory::addToBalance(db, m.itemId, m.warehouseId, -l->quantity);
        }
        *rows += 2 * int(p.stockLines.size());
        return std::nullopt;
    }

    void linkSalesInvoice(ledger::VoucherLinks &links, qint64 customer, qint64 invoice)
    {
        links.customerId = customer;
        links.arInvoiceId = invoice;
    }

} // namespace

// One static object, so the pointers to it held by refusals stay valid. The values go by position
// and must follow the member order of InvoiceFamily.
const InvoiceFamily &salesInvoiceFamily()
{
    static const InvoiceFamily family { QStringLiteral("ARInv"), QStringLiteral("ARInvDet"),
        QStringLiteral("ARInvoiceID"), QStringLiteral("Customer"), QStringLiteral("CustomerID"),
        QStringLiteral("CBalance"), QStringLiteral("销售"), QStringLiteral("销售单据"),
        QStringLiteral("客户不存在"), &linkSalesInvoice };
    return family;
}

// The same word as the source in salesInvoiceFamily, which goes onto the vouchers and stock
// movements; the two have to change together.
QString salesSource()
{
    return QStringLiteral("销售");
}

// The transaction type on the voucher, shared by all families; the source word is what tells them
// apart.
QString invoiceType()
{
    return QStringLiteral("单据");
}

// The rate is a percentage, applied to the first taxable amount whose code matches. A rate of 7 on
// 150.00 gives 1050, and dividing by 100 gives 10.50. A code with no match yields zero, which
// draftFor treats as no tax.
Money invoiceTax(const QString &taxCode, double taxRate, const TaxableAmounts &taxable)
{
    for (int a = 0; a < 3; ++a) {
        if (taxable.codes[a] == taxCode)
            return Money::fromDouble(
                core::RoundOff(taxRate * taxable.amounts[a].toLongDouble()) / 100);
    }
    return Money();
}

QString RefusedInvoice::text() const
{
    QString why;
    switch (reason) {
    case InvoiceRefusal::AlreadyPosted:
        why = QStringLiteral("已经登帐");
        break;
    case InvoiceRefusal::NotPrinted:
        why = QStringLiteral("尚未打印");
        break;
    case InvoiceRefusal::NotFound:
        why = QStringLiteral("已经被删除");
        break;
    case InvoiceRefusal::CustomerMissing:
        why = family->partyMissing;
        break;
    case InvoiceRefusal::PeriodOutOfRange:
        why = QStringLiteral("月份不合法");
        break;
    case InvoiceRefusal::NoWarehouse:
        why = QStringLiteral("仓库门市未输入");
        break;
    case InvoiceRefusal::QuantityOutOfRange:
        why = QStringLiteral("数量超出范围");
        break;
    case InvoiceRefusal::NoSalesAccount:
        why = QStringLiteral("销售科目未输入");
        break;
    case InvoiceRefusal::NoTaxAccount:
        why = QStringLiteral("税的科目未输入");
        break;
    case InvoiceRefusal::NoReceivableAccount:
        why = QStringLiteral("货币的应收帐款科目未输入");
        break;
    case InvoiceRefusal::NoExchangeAccount:
        why = QStringLiteral("货币的汇兑损益科目未输入");
        break;
    case InvoiceRefusal::Unbalanced:
        why = QStringLiteral("单据金额与明细和税的合计相差 %1").arg(difference.toString(2));
        break;
    case InvoiceRefusal::AmountOverflow:
        why = QStringLiteral("金额超出范围");
        break;
    }
    // Zero means that the refusal concerns the invoice as a whole.
    if (line != 0)
        why = QStringLiteral("第 %1 行: ").arg(line) + why;
    return QStringLiteral("%1 %2: %3").arg(family->documentName, number, why);
}

core::PostingNote RefusedInvoice::note() const
{
    return { id, int(reason), text() };
}

std::vector<qint64> printedUnpostedInvoiceIds(store::Database &db)
{
    return printedUnpostedInvoiceIds(db, salesInvoiceFamily());
}

// The INNER JOIN leaves out invoices whose party is gone, so a batch does not pick them up, while
// posting one directly reports the missing party. A NULL Posted counts as not posted, but Printed
// has to be 1. Ids come in ascending order.
std::vector<qint64> printedUnpostedInvoiceIds(store::Database &db, const InvoiceFamily &f)
{
    store::Statement st
        = db.prepare(QStringLiteral("SELECT I.%2 FROM %1 I"
                                    " INNER JOIN %3 C ON I.%4 = C.%4"
                                    " WHERE (I.Posted IS NULL OR I.Posted = 0) AND I.Printed = 1"
                                    " ORDER BY I.%2")
                         .arg(f.header, f.key, f.party, f.partyKey));
    std::vector<qint64> ids;
    while (st.step())
        ids.push_back(st.columnInt64(0));
    return ids;
}

std::optional<RefusedInvoice> postInvoice(store::Database &db, qint64 id, const QDate &postingDay)
{
    return postInvoice(db, salesInvoiceFamily(), id, postingDay);
}

// Posts one invoice in a transaction of its own. An exception from postOne also leaves before the
// commit, so the guard undoes what had been written.
std::optional<RefusedInvoice> postInvoice(
    store::Database &db, const InvoiceFamily &family, qint64 id, const QDate &postingDay)
{
    store::Transaction tx(db);
    int rows = 0;
    const FamilySql sql(family);
    std::optional<RefusedInvoice> refused = postOne(db, family, sql, id, postingDay, &rows);
    if (refused)
        return refused; // nothing was written; the guard rolls back
    tx.commit();
    return std::nullopt;
}

std::unique_ptr<core::DocumentPosting> invoicePosting(store::Database &db, const QDate &postingDay)
{
    return invoicePosting(db, salesInvoiceFamily(), postingDay);
}

// `family` is captured by reference and must outlive the returned posting, as well as the refusals
// that point to it. The SQL is built once and shared by the invoices of the run.
std::unique_ptr<core::DocumentPosting> invoicePosting(
    store::Database &db, const InvoiceFamily &family, const QDate &postingDay)
{
    // No savepoint per invoice: one that fails part way has its batch rolled back and the
    // invoices before it redone, so none is ever left half written.
    auto sql = std::make_shared<const FamilySql>(family);
    return core::postingBy(db, [&family, sql, postingDay](store::Database &db, qint64 id) {
        core::PostedDocument posted;
        // postOne sets the row count directly in `posted`; a refusal returns a separate value
        // instead.
        if (std::optional<RefusedInvoice> refused
            = postOne(db, family, *sql, id, postingDay, &posted.rows))
            return core::PostedDocument::refusal(refused->note());
        return posted;
    });
}

core::PostingResult postPrintedInvoices(
    store::Database &db, const QDate &postingDay, const core::PostingProgress &progress)
{
    return postPrintedInvoices(db, salesInvoiceFamily(), postingDay, progress);
}

// The list of ids is read before posting begins. An invoice posted or deleted in the meantime is
// still caught, because postOne reads its header afresh and refuses it.
core::PostingResult postPrintedInvoices(store::Database &db, const InvoiceFamily &family,
    const QDate &postingDay, const core::PostingProgress &progress)
{
    const std::unique_ptr<core::DocumentPosting> posting = invoicePosting(db, family, postingDay);
    return core::runPosting(db, *posting, printedUnpostedInvoiceIds(db, family), progress);
}

} // namespace sales
