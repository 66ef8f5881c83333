// Cheques of the generated vendors, each paying some of the vendor's open payable invoices with
// the amount the cheque editor proposes (inside the discount date, after it, or half of it), out
// of the first bank of the vendor's currency. Half are numbered by hand, the rest wait for cheque
// printing; a few void numbered cheques are among them.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "payables/APChequeForm.h"
#include "payables/APChequeRules.h"
#include "store/Transaction.h"

#include <QDate>

namespace {

int generateCheques(generate::Context &c)
{
    store::Database &db = *c.db;
    struct VendorBank
    {
        qint64 vendor = 0;
        qint64 bank = 0;
    };
    std::vector<VendorBank> payees;
    store::Statement vendors = db.prepare(
        QStringLiteral("SELECT V.VendorID, (SELECT MIN(B.BankID) FROM Bank B"
                       " WHERE B.CurrencyID = V.CurrencyID) FROM Vendor V ORDER BY V.VendorID"));
    while (vendors.step()) {
        if (!vendors.column(1).isNull())
            payees.push_back({ vendors.columnInt64(0), vendors.columnInt64(1) });
    }
    if (payees.empty())
        return 0;

    store::Transaction tx(c.db);
    generate::RowWriter cheques(db, QStringLiteral("APCheq"),
        { "ChequeID", "ChequeNo", "VendorID", "BankID", "GLYear", "GLPeriod", "ChequeDate",
            "ChequeAmount", "Reconciled", "Posted", "Void" });
    generate::RowWriter lines(
        db, QStringLiteral("APInvChq"), { "APInvoiceID", "ChequeID", "Seq", "PaymentAmount" });
    generate::CounterRow counter(db, QStringLiteral("APChqCtl"), { "NextChequeID" });
    qint64 handNumber = 100001;
    int written = 0;
    for (const VendorBank &payee : payees) {
        store::Statement open = db.prepare(
            QStringLiteral("SELECT APInvoiceID, InvoiceDate, DiscountDate FROM APInv"
                           " WHERE VendorID = ? AND Owing <> 0 AND APInvoiceID NOT IN"
                           " (SELECT APInvoiceID FROM APInvChq) ORDER BY APInvoiceID LIMIT 3"));
        open.bind(1, payee.vendor);
        std::vector<std::pair<qint64, QDate>> invoices;
        QDate discountDate;
        while (open.step()) {
            invoices.emplace_back(open.columnInt64(0), open.column(1).toDate());
            if (!discountDate.isValid())
                discountDate = open.column(2).toDate();
        }
        if (invoices.empty())
            continue;
        // Inside the discount date, a day after it, or partly paid.
        const int kind = written % 3;
        QDate date
            = invoices.front().second.isValid() ? invoices.front().second : QDate::currentDate();
        if (kind == 1 && discountDate.isValid())
            date = discountDate.addDays(1);
        const qint64 id = counter.take(0);
        Money total;
        int seq = 0;
        for (const auto &[invoiceId, invoiceDate] : invoices) {
            Q_UNUSED(invoiceDate);
            const std::optional<payables::ChequeInvoice> invoice
                = payables::readChequeInvoice(db, invoiceId);
            if (!invoice)
                continue;
            Money pay = payables::proposedPayment(*invoice, date);
            if (kind == 2)
                pay = Money::fromRaw(pay.raw() / 200 * 100);
            lines.add({ invoiceId, id, ++seq, QVariant::fromValue(pay) });
            total += pay;
        }
        const bool numbered = written % 2 == 0;
        cheques.add({ id, numbered ? QVariant(handNumber++) : QVariant(), payee.vendor, payee.bank,
            date.year(), date.month(), date, QVariant::fromValue(total), false, false, false });
        ++written;
        if (written % 20 == 0) {
            // A spoiled form kept on record.
            const qint64 voidId = counter.take(0);
            cheques.add({ voidId, handNumber++, QVariant(), payee.bank, QVariant(), QVariant(),
                QVariant(), QVariant::fromValue(Money()), false, false, true });
            ++written;
        }
    }
    counter.write();
    tx.commit();
    return written;
}

} // namespace

const generate::Registration cheques(QStringLiteral("cheques"), 58, &generateCheques);
