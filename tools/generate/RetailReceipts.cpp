// Retail receipts: discount terms on some retail invoices, and receipts of up to three printed
// retail invoices of one buyer each (make_company --post posts the retail invoices first, then
// the receipts, then the vouchers), dated after their invoices; some take the discount while it
// is due, a few write the rest off to the currency's write-off account, a few are marked "调整".
// The banks are those the customer receipts made, one in every currency.
#include "generate/Generator.h"

#include "core/RoundOff.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <QDate>

#include <map>

namespace {

struct OpenRetailInvoice
{
    qint64 id = 0;
    qint64 buyer = 0;
    QDate date;
    Money amount;
    Money owing;
    double discPC = 0;
    int discDays = 0;
};

int generateRetailReceipts(generate::Context &c)
{
    store::Transaction tx(c.db);
    // Terms on one retail invoice in three: 3 % within 15 days.
    c.db->exec(QStringLiteral(
        "UPDATE ARInvPOS SET DiscPC = 3, DiscDays = 15 WHERE ARInvoicePOSID % 3 = 0"));

    std::map<qint64, qint64> bankOfCurrency, writeOffOfCurrency, currencyOf;
    {
        store::Statement st = c.db->prepare(
            QStringLiteral("SELECT CurrencyID, min(BankID) FROM Bank GROUP BY CurrencyID"));
        while (st.step())
            bankOfCurrency[st.columnInt64(0)] = st.columnInt64(1);
    }
    {
        store::Statement st = c.db->prepare(
            QStringLiteral("SELECT CurrencyID, DfltWriteOffGLAccountID FROM Currency"));
        while (st.step())
            writeOffOfCurrency[st.columnInt64(0)] = st.columnInt64(1);
    }

    // The printed retail invoices (posted by --post), every third left open, by buyer.
    std::vector<OpenRetailInvoice> open;
    {
        store::Statement st = c.db->prepare(QStringLiteral(
            "SELECT I.ARInvoicePOSID, I.BuyerID, I.InvoiceDate, I.InvoiceAmount, I.Owing,"
            " I.DiscPC, I.DiscDays, B.CurrencyID FROM ARInvPOS I INNER JOIN Buyer B"
            " ON B.BuyerID = I.BuyerID WHERE I.Printed = 1 AND I.ARInvoicePOSID % 3 <> 1"
            " AND I.InvoiceDate IS NOT NULL ORDER BY I.BuyerID, I.ARInvoicePOSID"));
        while (st.step()) {
            OpenRetailInvoice o;
            o.id = st.columnInt64(0);
            o.buyer = st.columnInt64(1);
            o.date = store::dateFromStorage(st.column(2).toString());
            o.amount = Money::fromRaw(st.columnInt64(3));
            o.owing = Money::fromRaw(st.columnInt64(4));
            o.discPC = st.column(5).toDouble();
            o.discDays = st.column(6).toInt();
            currencyOf[o.buyer] = st.columnInt64(7);
            if (o.owing > Money())
                open.push_back(o);
        }
    }

    generate::RowWriter receipts(*c.db, QStringLiteral("ARPmtPOS"),
        { "PaymentID", "ChequeNo", "BuyerID", "BankID", "GLYear", "GLPeriod", "PaymentDate",
            "ChequeAmount", "Posted", "Reconciled" });
    generate::RowWriter allocations(*c.db, QStringLiteral("ARInvPmtPOS"),
        { "ARInvoicePOSID", "PaymentID", "Seq", "PaymentAmount", "DiscTakenAmount",
            "WriteOffAmount", "WriteOffGLAccountID" });
    // The retail receipts count apart from the customer receipts, from 0.
    qint64 paymentId = generate::firstValue(
        *c.db, QStringLiteral("SELECT coalesce(max(NextPaymentID), 0) FROM ARPmtCtlPOS"))
                           .toLongLong();
    const qint64 firstId = paymentId;
    int allocated = 0;
    std::size_t i = 0;
    while (i < open.size()) {
        const qint64 buyer = open[i].buyer;
        const auto bank = bankOfCurrency.find(currencyOf[buyer]);
        std::size_t end = i;
        while (end < open.size() && end - i < 3 && open[end].buyer == buyer)
            ++end;
        if (bank == bankOfCurrency.end()) {
            i = end;
            continue;
        }
        QDate latest = open[i].date;
        for (std::size_t k = i; k < end; ++k)
            latest = std::max(latest, open[k].date);
        // After its invoices, in the year of the last.
        QDate date = latest.addDays(1 + int(c.random.bounded(15)));
        if (date.year() != latest.year())
            date = QDate(latest.year(), 12, 31);
        Money cheque;
        int seq = 0;
        for (std::size_t k = i; k < end; ++k) {
            const OpenRetailInvoice &o = open[k];
            QVariant discount, writeOff, account;
            Money pay = o.owing;
            if (o.discPC != 0 && o.date.addDays(o.discDays) >= date) {
                const Money d
                    = Money::fromDouble(core::RoundOff(o.amount.toLongDouble() * o.discPC) / 100);
                if (d < o.owing) {
                    pay = o.owing - d;
                    discount = QVariant::fromValue(d);
                }
            } else if (++allocated % 7 == 3) {
                // A tenth written off to the currency's account.
                const Money w = Money::fromDouble(core::roundCents(o.owing.toLongDouble() / 10));
                pay = o.owing - w;
                writeOff = QVariant::fromValue(w);
                account = writeOffOfCurrency[currencyOf[buyer]];
            }
            allocations.add(
                { o.id, paymentId, ++seq, QVariant::fromValue(pay), discount, writeOff, account });
            cheque += pay;
        }
        receipts.add(
            { paymentId, QStringLiteral("P%1").arg(paymentId), buyer, bank->second, date.year(),
                date.month(), date, QVariant::fromValue(cheque), 0, paymentId % 10 == 7 ? 1 : 0 });
        ++paymentId;
        i = end;
    }
    c.db->exec(QStringLiteral("DELETE FROM ARPmtCtlPOS"));
    c.db->exec(QStringLiteral("INSERT INTO ARPmtCtlPOS (NextPaymentID) VALUES (?)"), { paymentId });
    tx.commit();
    return int(paymentId - firstId);
}

// After the customer receipts, which give every currency its bank.
const generate::Registration retailReceiptRows(
    QStringLiteral("retail receipts"), 53, &generateRetailReceipts);

} // namespace
