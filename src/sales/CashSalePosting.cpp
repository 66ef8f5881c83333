/*
 * Turns a sale paid on the spot into a ledger voucher and stock movements in two phases: header
 * and lines are read and a voucher draft is built in memory, then the writes follow.
 * postOneCashSale drives that order for both routes: postCashSale gives it a transaction of its
 * own, while cashSalePosting hands it to a posting run that already has one. A refusal leaves
 * before the first write, so a caller gets either a reason or a finished document. Table names,
 * key fields and voucher links come from a CashSaleTables value, which lets the same statements
 * serve both document families.
 */
#include "sales/CashSalePosting.h"

#include "core/RoundOff.h"
#include "inventory/StockMovement.h"
#include "ledger/LedgerPeriods.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <stdexcept>

namespace sales {

namespace {

    // Amounts are stored as Money's raw integer, so no floating point is involved in reading them.
    // A NULL column converts to 0 and so counts as a zero amount.
    Money cashMoneyOf(const QVariant &stored)
    {
        return Money::fromRaw(stored.toLongLong());
    }

    // Keeps NULL apart from key 0: an empty column gives no key, while a stored 0 is a key like
    // any other.
    std::optional<qint64> cashKeyOf(const QVariant &stored)
    {
        if (stored.isNull())
            return std::nullopt;
        return stored.toLongLong();
    }

    // Rounds a product to cents before it becomes Money, so totals are sums of already rounded
    // lines. A price of 1.99 times 0.33 is 0.6567 and becomes 0.66.
    Money cashCents(long double amount)
    {
        return Money::fromDouble(core::roundCents(amount));
    }

    // The header row joined with its party, bank and currency. The found flags are kept apart from
    // the account keys because a missing bank and a bank without an account are refused for
    // different reasons.
    struct CashHeader
    {
        QString number;
        bool posted = false;
        bool printed = false;
        bool partyFound = false;
        qint64 partyId = 0;
        // May stay empty: cashDraftFor asks for it only once a stocked line turns up.
        std::optional<qint64> warehouseId;
        QVariant date;
        // The amount must equal the sum of the lines; the due amount below is what reaches the
        // bank account.
        Money amount;
        Money due;
        int year = 0;
        int period = 0;
        bool bankFound = false;
        std::optional<qint64> bankAccount;
        bool currencyFound = false;
        // The rate in the Currency table at posting time, not one read from the document. The same
        // value goes into the voucher draft and back into the document header.
        double rate = 0;
        std::optional<qint64> exchangeAccount;
        std::optional<qint64> discountAccount;
    };

    // One detail line with its amounts already worked out. Both amounts stay zero when the
    // quantity is not postable, and cashDraftFor refuses such a line before using them.
    struct CashLine
    {
        int seq = 0;
        double quantity = 0;
        std::optional<qint64> itemId;
        std::optional<qint64> salesAccount;
        std::optional<qint64> cogsAccount;
        std::optional<qint64> stockAccount;
        bool stocked = false;
        Money cost;
        Money extAmount;
    };

    // The LEFT JOINs keep the document's row when its party, bank or currency is gone, so an empty
    // result means that the document itself is missing. The currency is reached through the party,
    // so a missing party also leaves the currency empty; the caller tests the party first to
    // report the real cause.
    std::optional<CashHeader> readCashHeader(
        store::Database &db, const CashSaleTables &t, qint64 id)
    {
        store::Statement st
            = db.prepare(QStringLiteral(
                "SELECT I.InvoiceNo, I.Posted, I.Printed, I.%1, P.%1, I.WarehouseID, I.InvoiceDate,"
                " I.InvoiceAmount, I.DiscAmountDaZhe, I.GLYear, I.GLPeriod, B.BankID,"
                " B.BankGLAccountID, Cur.CurrencyID, Cur.ExchangeRate,"
                " Cur.GainLossExchangeGLAccntID, Cur.ARDiscGLAccountID"
                " FROM %2 I LEFT JOIN %3 P ON P.%1 = I.%1"
                " LEFT JOIN Currency Cur ON Cur.CurrencyID = P.CurrencyID"
                " LEFT JOIN Bank B ON B.BankID = I.BankID WHERE I.%4 = ?")
                             .arg(t.partyField, t.header, t.partyTable, t.keyField));
        // Parameters are numbered from 1, the columns below from 0.
        st.bind(1, id);
        if (!st.step())
            return std::nullopt;
        CashHeader h;
        h.number = st.column(0).toString();
        h.posted = st.column(1).toBool();
        h.printed = st.column(2).toBool();
        // The party key is read twice: column 3 is the document's own value, column 4 the party
        // table's, which is NULL when no such party exists.
        h.partyId = st.column(3).toLongLong();
        h.partyFound = !st.column(4).isNull();
        h.warehouseId = cashKeyOf(st.column(5));
        h.date = st.column(6);
        h.amount = cashMoneyOf(st.column(7));
        h.due = cashMoneyOf(st.column(8));
        h.year = st.column(9).toInt();
        h.period = st.column(10).isNull() ? 0 : st.column(10).toInt();
        h.bankFound = !st.column(11).isNull();
        h.bankAccount = cashKeyOf(st.column(12));
        h.currencyFound = !st.column(13).isNull();
        h.rate = st.column(14).toDouble();
        h.exchangeAccount = cashKeyOf(st.column(15));
        h.discountAccount = cashKeyOf(st.column(16));
        return h;
    }

    // Lines come in Seq order, so a refusal names the first faulty one. The outer joins keep lines
    // without an item or task, which must still count towards the document's total.
    std::vector<CashLine> readCashLines(store::Database &db, const CashSaleTables &t, qint64 id)
    {
        // A line is a task's when its task exists (task 0 is a task like any other); its sales
        // account is then its task type's.
        store::Statement st = db.prepare(QStringLiteral(
            "SELECT D.Seq, D.Quantity, D.UnitPrice, Tk.TaskID, TT.SalesGLAccountID,"
            " Im.SalesGLAccountID, Im.COGSGLAccountID, Im.InventoryGLAccountID, Im.WgtAvgCost,"
            " Im.StandardCost, Ty.Inventory, Ty.CostingMethod, Im.ItemID"
            " FROM %1 D LEFT JOIN Item Im ON Im.ItemID = D.ItemID"
            " LEFT JOIN ItemType Ty ON Ty.ItemTypeID = Im.ItemTypeID"
            " LEFT JOIN Task Tk ON Tk.TaskID = D.TaskID"
            " LEFT JOIN TaskType TT ON TT.TaskTypeID = Tk.TaskTypeID"
            " WHERE D.%2 = ? ORDER BY D.Seq")
                                             .arg(t.lines, t.keyField));
        st.bind(1, id);
        std::vector<CashLine> lines;
        while (st.step()) {
            CashLine l;
            l.seq = st.column(0).toInt();
            l.quantity = st.column(1).toDouble();
            const Money price = cashMoneyOf(st.column(2));
            const bool taskLine = !st.column(3).isNull();
            // There is no fallback between the two: a task line whose type has no sales account is
            // refused even if its item has one.
            l.salesAccount = cashKeyOf(st.column(taskLine ? 4 : 5));
            l.cogsAccount = cashKeyOf(st.column(6));
            l.stockAccount = cashKeyOf(st.column(7));
            l.itemId = cashKeyOf(st.column(12));
            // The item must exist as well as be of an inventory type, which is what lets the
            // movement loop use itemId without a test.
            l.stocked = l.itemId && st.column(10).toBool();
            if (inventory::isPostableQuantity(l.quantity)) {
                // Costing method 1 takes the weighted average cost; any other value, an empty one
                // included, takes the standard cost.
                const bool movingAverage = st.column(11).toInt() == 1;
                const Money unitCost = cashMoneyOf(st.column(movingAverage ? 8 : 9));
                l.extAmount = cashCents(price.toLongDouble() * l.quantity);
                l.cost = cashCents(unitCost.toLongDouble() * l.quantity);
            }
            lines.push_back(l);
        }
        return lines;
    }

    // What cashDraftFor hands to the writing phase. The stock lines are pointers into the caller's
    // vector of lines, so that vector must outlive this object and must not grow. After a refusal
    // the contents may be half filled and are dropped.
    struct CashPosting
    {
        ledger::VoucherDraft draft;
        std::vector<const CashLine *> stockLines;
    };

    // The voucher of the document, or why it cannot be written. Throws std::overflow_error.
    std::optional<RefusedCashSale> cashDraftFor(const CashSaleTables &t, qint64 id,
        const CashHeader &h, const std::vector<CashLine> &lines, const QDate &postingDay,
        CashPosting &p)
    {
        // An empty result means the draft is complete. The number and words are filled in once
        // here; the helper below sets only reason and line, so a difference has to be stored
        // before it is called.
        RefusedCashSale refused { id, h.number, CashSaleRefusal::NotFound, 0, {}, t.documentWord,
            t.partyWord };
        auto refuse = [&refused](CashSaleRefusal why, int line = 0) {
            refused.reason = why;
            refused.line = line;
            return refused;
        };
        // The order of these tests decides which reason is shown when several apply, since the
        // first failure returns.
        if (!ledger::isLedgerPeriod(h.period))
            return refuse(CashSaleRefusal::PeriodOutOfRange);
        if (!h.currencyFound)
            return refuse(CashSaleRefusal::NoCurrency);
        if (!h.bankFound)
            return refuse(CashSaleRefusal::NoBank);
        if (!h.bankAccount)
            return refuse(CashSaleRefusal::NoBankAccount);
        ledger::VoucherDraft &d = p.draft;
        d.year = h.year;
        d.period = h.period;
        d.source = t.source;
        d.transType = t.transType;
        d.transDate = postingDay;
        d.description = t.voucherText + h.number;
        // The member pointers choose which link is filled: customer and cash sale for one family,
        // buyer and ticket for the other.
        d.links.*t.partyLink = h.partyId;
        d.links.*t.documentLink = id;
        d.exchangeRate = h.rate;
        d.exchangeAccountId = h.exchangeAccount;
        // A sale line yields at most three voucher lines (sales, cost, stock), and the extra three
        // leave room for those added after the loop. Two sale lines reserve 9.
        d.lines.reserve(lines.size() * 3 + 3);

        Money total;
        for (const CashLine &l : lines) {
            if (!inventory::isPostableQuantity(l.quantity))
                return refuse(CashSaleRefusal::QuantityOutOfRange, l.seq);
            if (!l.salesAccount)
                return refuse(CashSaleRefusal::NoSalesAccount, l.seq);
            // Sales are entered as negative amounts and the bank as a positive one, so a balanced
            // voucher adds up to zero.
            d.lines.push_back({ l.salesAccount, -l.extAmount, true });
            total += l.extAmount;
            if (l.stocked) {
                // Tested per line, so a sale with no stocked line posts without a warehouse.
                if (!h.warehouseId)
                    return refuse(CashSaleRefusal::NoWarehouse, l.seq);
                // Cost and stock lines go in as a pair or not at all, because one alone would
                // unbalance the voucher. Without both accounts, or at zero cost, the pair is
                // skipped but the goods still leave the warehouse.
                if (l.cogsAccount && l.stockAccount && !l.cost.isZero()) {
                    d.lines.push_back({ l.cogsAccount, l.cost });
                    d.lines.push_back({ l.stockAccount, -l.cost });
                }
                p.stockLines.push_back(&l);
            }
        }
        // The comparison is exact, with no tolerance. An amount of 100.00 over lines of 60.00 and
        // 39.50 is refused with a difference of 0.50; the difference is negative when the lines
        // come to more.
        if (total != h.amount) {
            refused.difference = h.amount - total;
            return refuse(CashSaleRefusal::Unbalanced);
        }
        // The ledger holds whole cashCents; the rest of the amount, a discount or the due amount's
        // rounding, is the discount line's.
        const Money bank = h.due.roundedToCents();
        d.lines.push_back({ h.bankAccount, bank });
        // For an amount of 100.00 and 95.00 due, the lines are -100.00 sales, 95.00 bank and 5.00
        // discount. Rounding the due amount up turns the sign: 99.60 with 100.00 due gives a
        // discount of -0.40.
        const Money discount = h.amount - bank;
        // A sale paid in full has no discount line and so needs no discount account.
        if (!discount.isZero()) {
            if (!h.discountAccount)
                return refuse(CashSaleRefusal::NoDiscountAccount);
            d.lines.push_back({ h.discountAccount, discount });
        }
        // Set after the last line is added, so the exchange difference comes at the end of the
        // voucher. A line added after this would move that place.
        d.differenceAt = d.lines.size();
        // The ledger's own checks run on the finished draft while a refusal still costs nothing.
        // The first problem that maps to a refusal is the one returned.
        for (const ledger::VoucherProblem &problem : ledger::voucherProblems(d)) {
            switch (problem.kind) {
            case ledger::VoucherProblem::NoExchangeAccount:
                return refuse(CashSaleRefusal::NoExchangeAccount);
            case ledger::VoucherProblem::PeriodOutOfRange:
                return refuse(CashSaleRefusal::PeriodOutOfRange);
            case ledger::VoucherProblem::Unbalanced:
                refused.difference = problem.difference;
                return refuse(CashSaleRefusal::Unbalanced);
            case ledger::VoucherProblem::LineWithoutAccount:
            case ledger::VoucherProblem::NoLines:
                break; // every line was given its account above; no line at all is fine
            }
        }
        return std::nullopt;
    }

    // Needs an open transaction from its caller, because the header, voucher and stock writes must
    // succeed or vanish together. The row count is reset first and stays 0 on a refusal. Errors
    // thrown by the writes pass through to the caller.
    std::optional<RefusedCashSale> postOneCashSale(
        store::Database &db, const CashSaleTables &t, qint64 id, const QDate &postingDay, int *rows)
    {
        *rows = 0;
        const std::optional<CashHeader> h = readCashHeader(db, t, id);
        if (!h) {
            // With no row there is no document number, so the key stands in for it in the message.
            return RefusedCashSale { id, QString::number(id), CashSaleRefusal::NotFound, 0, {},
                t.documentWord, t.partyWord };
        }
        RefusedCashSale refused { id, h->number, CashSaleRefusal::AlreadyPosted, 0, {},
            t.documentWord, t.partyWord };
        // The state is read again here even for documents picked by printedUnpostedCashSaleIds,
        // since another user may have posted one after the list was made. Without this test it
        // would be posted twice.
        if (h->posted)
            return refused;
        if (!h->printed) {
            refused.reason = CashSaleRefusal::NotPrinted;
            return refused;
        }
        if (!h->partyFound) {
            refused.reason = CashSaleRefusal::PartyMissing;
            return refused;
        }
        // Must stay alive and unchanged to the end of the function, as p.stockLines points into
        // it.
        const std::vector<CashLine> lines = readCashLines(db, t, id);
        CashPosting p;
        // An overflow while the amounts are summed becomes an ordinary refusal, which is possible
        // because nothing has been written yet.
        try {
            if (std::optional<RefusedCashSale> why = cashDraftFor(t, id, *h, lines, postingDay, p))
                return why;
        } catch (const std::overflow_error &) {
            refused.reason = CashSaleRefusal::AmountOverflow;
            return refused;
        }

        {
            // The first write: every refusal lies above this point. The stored rate is the one the
            // draft carries, so document and voucher agree. The block ends the statement before
            // the voucher is written.
            store::Statement st = db.prepare(
                QStringLiteral("UPDATE %1 SET Posted = 1, ExchangeRate = ? WHERE %2 = ?")
                    .arg(t.header, t.keyField));
            st.bindAll({ h->rate, id });
            st.run();
        }
        // The row count reported to the run grows with the writes: 5 voucher lines and 2 stocked
        // lines give 2 + 5 + 2 * 2 = 11.
        const ledger::WrittenVoucher voucher = ledger::writeVoucher(db, p.draft);
        *rows = 2 + voucher.lines;
        // Also protects the warehouse key read below: a line gets into stockLines only after the
        // warehouse was found to be given.
        if (p.stockLines.empty())
            return std::nullopt;

        inventory::StockMovement m;
        m.warehouseId = *h->warehouseId;
        m.year = h->year;
        m.period = h->period;
        // The movement carries the document's own date, while the voucher carries the posting day.
        // An empty date gives an invalid QDate.
        m.date = h->date.isNull() ? QDate() : store::dateFromStorage(h->date.toString());
        m.transType = t.stockWord;
        m.description = t.stockText + h->number;
        m.sourceField = t.keyField;
        m.sourceKey = id;
        // Reserves one run of consecutive numbers for all stocked lines, so the count must match
        // the loop. Three lines starting at 500 use 500, 501 and 502.
        qint64 movementId = inventory::reserveMovementIds(db, int(p.stockLines.size()));
        for (const CashLine *l : p.stockLines) {
            m.itemId = *l->itemId;
            m.quantity = l->quantity;
            inventory::writeMovement(db, movementId++, m);
            // The movement records the quantity as sold and the balance takes its negative:
            // selling 3 adds -3.
            inventory::addToBalance(db, m.itemId, m.warehouseId, -l->quantity);
        }
        *rows += 2 * int(p.stockLines.size());
        return std::nullopt;
    }

} // namespace

// Built on first use and kept until the program ends. cashSalePosting relies on that, as it stores
// only the address.
const CashSaleTables &cashSaleTables()
{
    static const CashSaleTables t = [] {
        CashSaleTables c;
        c.header = QStringLiteral("ARInvPAY");
        c.lines = QStringLiteral("ARInvDetPAY");
        c.keyField = QStringLiteral("ARInvoicePAYID");
        c.partyTable = QStringLiteral("Customer");
        c.partyField = QStringLiteral("CustomerID");
        c.source = QStringLiteral("现款");
        c.transType = QStringLiteral("单据");
        c.voucherText = QStringLiteral("现款销售单据 ");
        c.stockWord = QStringLiteral("现款销售");
        c.stockText = QStringLiteral("现款销售单据: ");
        c.documentWord = QStringLiteral("现款销售单据");
        c.partyWord = QStringLiteral("客户");
        c.partyLink = &ledger::VoucherLinks::customerId;
        c.documentLink = &ledger::VoucherLinks::arInvoicePayId;
        return c;
    }();
    return t;
}

// Tickets belong to a Buyer instead of a Customer, so the join, the key field and both voucher
// links differ from the cash sales'.
const CashSaleTables &cashTicketTables()
{
    static const CashSaleTables t = [] {
        CashSaleTables c;
        c.header = QStringLiteral("ARInvPOSPAY");
        c.lines = QStringLiteral("ARInvDetPOSPAY");
        c.keyField = QStringLiteral("ARInvoicePOSPAYID");
        c.partyTable = QStringLiteral("Buyer");
        c.partyField = QStringLiteral("BuyerID");
        c.source = QStringLiteral("POS");
        c.transType = QStringLiteral("单据");
        c.voucherText = QStringLiteral("POS单据 ");
        c.stockWord = QStringLiteral("POS");
        c.stockText = QStringLiteral("POS单据: ");
        c.documentWord = QStringLiteral("POS单据");
        c.partyWord = QStringLiteral("顾客");
        c.partyLink = &ledger::VoucherLinks::buyerId;
        c.documentLink = &ledger::VoucherLinks::arInvoicePosPayId;
        return c;
    }();
    return t;
}

// The line prefix appears only when a line number was set, so refusals of the whole document go
// without it.
QString RefusedCashSale::text() const
{
    QString why;
    switch (reason) {
    case CashSaleRefusal::AlreadyPosted:
        why = QStringLiteral("已经登帐");
        break;
    case CashSaleRefusal::NotPrinted:
        why = QStringLiteral("尚未打印");
        break;
    case CashSaleRefusal::NotFound:
        why = QStringLiteral("已经被删除");
        break;
    case CashSaleRefusal::PartyMissing:
        why = partyWord + QStringLiteral("不存在");
        break;
    case CashSaleRefusal::PeriodOutOfRange:
        why = QStringLiteral("月份不合法");
        break;
    case CashSaleRefusal::NoWarehouse:
        why = QStringLiteral("仓库门市未输入");
        break;
    case CashSaleRefusal::QuantityOutOfRange:
        why = QStringLiteral("数量超出范围");
        break;
    case CashSaleRefusal::NoSalesAccount:
        why = QStringLiteral("销售科目未输入");
        break;
    case CashSaleRefusal::NoBank:
        why = QStringLiteral("银行编号不存在");
        break;
    case CashSaleRefusal::NoBankAccount:
        why = QStringLiteral("银行的科目未输入");
        break;
    case CashSaleRefusal::NoCurrency:
        why = QStringLiteral("货币不存在");
        break;
    case CashSaleRefusal::NoDiscountAccount:
        why = QStringLiteral("货币的销售折扣科目未输入");
        break;
    case CashSaleRefusal::NoExchangeAccount:
        why = QStringLiteral("货币的汇兑损益科目未输入");
        break;
    case CashSaleRefusal::Unbalanced:
        why = QStringLiteral("单据金额与明细的合计相差 %1").arg(difference.toString(2));
        break;
    case CashSaleRefusal::AmountOverflow:
        why = QStringLiteral("金额超出范围");
        break;
    }
    if (line != 0)
        why = QStringLiteral("第 %1 行: ").arg(line) + why;
    // Filling all three places in one call keeps a percent sign in the document number from being
    // taken as another placeholder.
    return QStringLiteral("%1 %2: %3").arg(documentWord, number, why);
}

// The reason travels as its enum value, so reordering CashSaleRefusal changes the numbers in the
// notes.
core::PostingNote RefusedCashSale::note() const
{
    return { id, int(reason), text() };
}

// Only picks candidates; postOneCashSale tests each one again. The inner join leaves out documents
// whose party is gone, so a run meets PartyMissing only if the party disappears after this query.
std::vector<qint64> printedUnpostedCashSaleIds(store::Database &db, const CashSaleTables &t)
{
    store::Statement st
        = db.prepare(QStringLiteral("SELECT I.%1 FROM %2 I INNER JOIN %3 P ON I.%4 = P.%4"
                                    " WHERE (I.Posted IS NULL OR I.Posted = 0) AND I.Printed = 1"
                                    " ORDER BY I.%1")
                         .arg(t.keyField, t.header, t.partyTable, t.partyField));
    std::vector<qint64> ids;
    while (st.step())
        ids.push_back(st.columnInt64(0));
    return ids;
}

std::optional<RefusedCashSale> postCashSale(
    store::Database &db, const CashSaleTables &tables, qint64 id, const QDate &postingDay)
{
    // Opened before the first read, so the checks and the writes they allow belong to one
    // transaction. An exception leaves without the commit, just as a refusal does.
    store::Transaction tx(db);
    int rows = 0;
    std::optional<RefusedCashSale> refused = postOneCashSale(db, tables, id, postingDay, &rows);
    if (refused)
        return refused; // nothing was written; the guard rolls back
    tx.commit();
    return std::nullopt;
}

// The returned object keeps references to the database and the tables, so both must outlive it;
// the posting day is copied.
std::unique_ptr<core::DocumentPosting> cashSalePosting(
    store::Database &db, const CashSaleTables &tables, const QDate &postingDay)
{
    // No savepoint per document: one that fails part way has its batch rolled back and the
    // documents before it redone, so none is ever left half written.
    const CashSaleTables *t = &tables;
    return core::postingBy(db, [t, postingDay](store::Database &db, qint64 id) {
        core::PostedDocument posted;
        if (std::optional<RefusedCashSale> refused
            = postOneCashSale(db, *t, id, postingDay, &posted.rows))
            return core::PostedDocument::refusal(refused->note());
        return posted;
    });
}

// The ids are collected in full before the run starts, so marking documents as posted cannot
// disturb the query that chose them.
core::PostingResult postPrintedCashSales(store::Database &db, const CashSaleTables &tables,
    const QDate &postingDay, const core::PostingProgress &progress)
{
    const std::unique_ptr<core::DocumentPosting> posting = cashSalePosting(db, tables, postingDay);
    return core::runPosting(db, *posting, printedUnpostedCashSaleIds(db, tables), progress);
}

} // namespace sales
