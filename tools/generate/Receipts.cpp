// Customer receipts: a bank in every currency, discount terms on some invoices, and receipts of
// up to three printed invoices of one customer each (make_company --post posts the invoices
// first, then the receipts), dated after their invoices; some take the discount while it is due,
// a few write the rest off to the currency's write-off account, a few are marked "调整".
#include "generate/Generator.h"

#include "core/RoundOff.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <QDate>

#include <map>

namespace {

struct OpenInvoice
{
    qint64 id = 0;
    qint64 customer = 0;
    QDate date;
    Money amount;
    Money owing;
    double discPC = 0;
    int discDays = 0;
    int period = 0; // GLYear * 100 + GLPeriod
};

// Adds banks and discount terms, loads the open invoices sorted by customer, then walks that list
// in groups, writing one ARPmt row for a group and one ARInvPmt row for each invoice in it. Banks
// and terms come first because the later queries read them back. The null test in the bank query
// matters: NOT IN over a list that holds a null matches no currency, so no bank would be added.
int generateCustomerReceipts(generate::Context &c)
{
    store::Transaction tx(c.db);
    // A bank in each currency that has none.
    const QList<int> bankless = generate::integers(*c.db,
        QStringLiteral("SELECT CurrencyID FROM Currency WHERE CurrencyID NOT IN"
                       " (SELECT CurrencyID FROM Bank WHERE CurrencyID IS NOT NULL)"));
    const QVariant bankAccount = generate::firstValue(
        *c.db, QStringLiteral("SELECT BankGLAccountID FROM Bank ORDER BY BankID LIMIT 1"));
    qint64 nextBank = generate::firstValue(
        *c.db, QStringLiteral("SELECT coalesce(max(BankID), 0) + 1 FROM Bank"))
                          .toLongLong();
    for (int currency : bankless) {
        c.db->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID, BankGLAccountID)"
                                  " VALUES (?, ?, ?, ?)"),
            { nextBank, QStringLiteral("银行%1").arg(nextBank), currency, bankAccount });
        ++nextBank;
    }
    // Terms on one invoice in three: 2 % within 10 days.
    c.db->exec(
        QStringLiteral("UPDATE ARInv SET DiscPC = 2, DiscDays = 10 WHERE ARInvoiceID % 3 = 0"));

    // Read after the inserts above, so the new banks are in it. Where a currency has several
    // banks, the lowest BankID takes its receipts.
    std::map<qint64, qint64> bankOfCurrency;
    {
        store::Statement st = c.db->prepare(
            QStringLiteral("SELECT CurrencyID, min(BankID) FROM Bank GROUP BY CurrencyID"));
        while (st.step())
            bankOfCurrency[st.columnInt64(0)] = st.columnInt64(1);
    }
    std::map<qint64, qint64> writeOffOfCurrency;
    {
        store::Statement st = c.db->prepare(
            QStringLiteral("SELECT CurrencyID, DfltWriteOffGLAccountID FROM Currency"));
        while (st.step())
            writeOffOfCurrency[st.columnInt64(0)] = st.columnInt64(1);
    }

    // Every second printed invoice, by customer.
    std::vector<OpenInvoice> open;
    std::map<qint64, qint64> currencyOf;
    {
        store::Statement st = c.db->prepare(QStringLiteral(
            "SELECT I.ARInvoiceID, I.CustomerID, I.InvoiceDate, I.InvoiceAmount, I.Owing,"
            " I.DiscPC, I.DiscDays, C.CurrencyID, I.GLYear * 100 + I.GLPeriod FROM ARInv I INNER "
            "JOIN Customer C"
            " ON C.CustomerID = I.CustomerID WHERE I.Printed = 1 AND I.ARInvoiceID % 4 <> 2"
            " AND I.InvoiceDate IS NOT NULL ORDER BY I.CustomerID, I.ARInvoiceID"));
        while (st.step()) {
            OpenInvoice o;
            o.id = st.columnInt64(0);
            o.customer = st.columnInt64(1);
            o.date = store::dateFromStorage(st.column(2).toString());
            o.amount = Money::fromRaw(st.columnInt64(3));
            o.owing = Money::fromRaw(st.columnInt64(4));
            o.discPC = st.column(5).toDouble();
            o.discDays = st.column(6).toInt();
            currencyOf[o.customer] = st.columnInt64(7);
            o.period = st.column(8).toInt();
            if (o.owing > Money())
                open.push_back(o);
        }
    }

    generate::RowWriter receipts(*c.db, QStringLiteral("ARPmt"),
        { "PaymentID", "ChequeNo", "CustomerID", "BankID", "GLYear", "GLPeriod", "PaymentDate",
            "ChequeAmount", "Posted", "Reconciled" });
    generate::RowWriter allocations(*c.db, QStringLiteral("ARInvPmt"),
        { "ARInvoiceID", "PaymentID", "Seq", "PaymentAmount", "DiscTakenAmount", "WriteOffAmount",
            "WriteOffGLAccountID" });
    qint64 paymentId = generate::firstValue(
        *c.db, QStringLiteral("SELECT coalesce(max(NextPaymentID), 0) FROM ARPmtCtl"))
                           .toLongLong();
    const qint64 firstId = paymentId;
    int allocated = 0;
    std::size_t i = 0;
    while (i < open.size()) {
        const qint64 customer = open[i].customer;
        const auto bank = bankOfCurrency.find(currencyOf[customer]);
        // The group is open[i] up to but not including open[end]: at most three neighbours of the
        // same customer. Five open invoices of one customer give a receipt of three and one of
        // two. This relies on the query's order by customer.
        std::size_t end = i;
        while (end < open.size() && end - i < 3 && open[end].customer == customer)
            ++end;
        // A customer whose currency has no bank is passed over, and no payment number is used for
        // the group.
        if (bank == bankOfCurrency.end()) {
            i = end;
            continue;
        }
        QDate latest = open[i].date;
        int period = open[i].period;
        for (std::size_t k = i; k < end; ++k) {
            latest = std::max(latest, open[k].date);
            period = std::max(period, open[k].period);
        }
        // After its invoices, in the year of the last; in the latest of their periods, which
        // the ledger took for them.
        QDate date = latest.addDays(1 + int(c.random.bounded(15)));
        // The draw adds 1 to 15 days. With a last invoice of 28 December and 10 days added, the
        // receipt would fall on 7 January, so it is moved back to 31 December.
        if (date.year() != latest.year())
            date = QDate(latest.year(), 12, 31);
        Money cheque;
        int seq = 0;
        for (std::size_t k = i; k < end; ++k) {
            const OpenInvoice &o = open[k];
            QVariant discount, writeOff, account;
            Money pay = o.owing;
            // The last discount day counts: an invoice of 1 March with 10 days still takes the
            // discount on 11 March. The receipt has one date, so a later invoice in the group can
            // push an earlier one past its limit.
            if (o.discPC != 0 && o.date.addDays(o.discDays) >= date) {
                // Amount times percent is the discount in cents, hence the rounding before the
                // division: 500.00 at 2 percent gives 1000, then 10.00. The base is the full
                // invoice amount, not what is still owed.
                const Money d
                    = Money::fromDouble(core::RoundOff(o.amount.toLongDouble() * o.discPC) / 100);
                // A discount as large as the rest owed is not taken; the invoice is then paid in
                // full and does not reach the write-off count.
                if (d < o.owing) {
                    pay = o.owing - d;
                    discount = QVariant::fromValue(d);
                }
            } else if (++allocated % 7 == 3) {
                // A tenth written off to the currency's account.
                const Money w = Money::fromDouble(core::roundCents(o.owing.toLongDouble() / 10));
                pay = o.owing - w;
                writeOff = QVariant::fromValue(w);
                account = writeOffOfCurrency[currencyOf[customer]];
            }
            allocations.add(
                { o.id, paymentId, ++seq, QVariant::fromValue(pay), discount, writeOff, account });
            // The cheque stays the sum of the payments in its allocations, without discounts and
            // write-offs.
            cheque += pay;
        }
        receipts.add(
            { paymentId, QStringLiteral("R%1").arg(paymentId), customer, bank->second, date.year(),
                date.month(), date, QVariant::fromValue(cheque), 0, paymentId % 10 == 3 ? 1 : 0 });
        ++paymentId;
        i = end;
    }
    // Replaces whatever rows the counter had by a single one holding the next unused payment
    // number, in the same transaction as the receipts.
    c.db->exec(QStringLiteral("DELETE FROM ARPmtCtl"));
    c.db->exec(QStringLiteral("INSERT INTO ARPmtCtl (NextPaymentID) VALUES (?)"), { paymentId });
    tx.commit();
    return int(paymentId - firstId);
}

const generate::Registration customerReceipts(
    QStringLiteral("cus receipts"), 52, &generateCustomerReceipts);

} // namespace
