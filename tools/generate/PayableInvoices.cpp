// Payable invoices of the generated vendors over the year: the vendor's own number, terms
// derived as the invoice editor derives them (due date, discount date, percent and discount),
// one to five distribution lines on expense accounts adding up exactly to the amount, a few
// vendor credits, and one in five of a vendor in the foreign currency. The identifiers come from
// APInvCtl as the editor takes them. make_company --post posts them before the cheques that pay
// them and before the vouchers.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "payables/APInvoiceTerms.h"
#include "store/Transaction.h"

#include <QDate>

namespace {

int generatePayableInvoices(generate::Context &c)
{
    store::Database &db = *c.db;
    struct VendorRow
    {
        qint64 id = 0;
        payables::VendorTerms terms;
        QString description;
    };
    std::vector<VendorRow> home, foreign;
    store::Statement vendors = db.prepare(QStringLiteral(
        "SELECT V.VendorID, V.DiscPC, V.DiscDays, V.DelayDays, V.DefaultInvDescription,"
        " COALESCE(C.ExchangeRate, 0) FROM Vendor V LEFT OUTER JOIN Currency C"
        " ON C.CurrencyID = V.CurrencyID WHERE V.Suspended = 0 OR V.Suspended IS NULL"
        " ORDER BY V.VendorID"));
    while (vendors.step()) {
        VendorRow v;
        v.id = vendors.columnInt64(0);
        if (!vendors.column(1).isNull())
            v.terms.discPC = vendors.column(1).toDouble();
        if (!vendors.column(2).isNull())
            v.terms.discDays = vendors.column(2).toInt();
        if (!vendors.column(3).isNull())
            v.terms.delayDays = vendors.column(3).toInt();
        v.description = vendors.column(4).toString();
        const double rate = vendors.column(5).toDouble();
        (rate != 0 && rate != 1 ? foreign : home).push_back(v);
    }
    const QList<int> accounts = generate::integers(db,
        QStringLiteral("SELECT GLAccountID FROM GLAccnt WHERE AccountType = 4 AND GLA_parent IS"
                       " NOT NULL ORDER BY GLAccountID"));
    if (home.empty() || accounts.isEmpty())
        return 0;

    store::Transaction tx(c.db);
    generate::RowWriter invoices(db, QStringLiteral("APInv"),
        { "APInvoiceID", "VendorID", "InvoiceNo", "Description", "InvoiceDate", "DueDate",
            "DiscountDate", "InvoiceAmount", "PaidAmount", "DiscountAmount", "DiscPC",
            "DiscountTaken", "Owing", "PurchaseOrderNo", "GLPeriod", "GLYear", "Posted" });
    generate::RowWriter lines(
        db, QStringLiteral("APInvDet"), { "APInvoiceID", "Seq", "GLAccountID", "GLAmount" });
    // A source of its own: the generators after this one keep the rows they gave before.
    QRandomGenerator random(20240157);
    const int year = QDate::currentDate().year();
    const int count = std::max(5, c.size / 4);
    generate::CounterRow counter(db, QStringLiteral("APInvCtl"), { "NextInvoiceID" });
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const bool inForeign = i % 5 == 4 && !foreign.empty();
        const std::vector<VendorRow> &pool = inForeign ? foreign : home;
        const VendorRow &vendor = pool[size_t(i / 5) % pool.size()];
        const QDate date(year, 1 + i % 12, 1 + int(random.bounded(28)));
        // A vendor credit now and then: the lines are credits too.
        const bool credit = i % 17 == 16;
        const int lineCount = 1 + int(random.bounded(5));
        qint64 totalCents = 0;
        std::vector<qint64> parts;
        for (int k = 0; k < lineCount; ++k) {
            parts.push_back(1000 + qint64(random.bounded(500000)));
            totalCents += parts.back();
        }
        if (credit) {
            for (qint64 &p : parts)
                p = -p;
            totalCents = -totalCents;
        }
        const Money amount = Money::fromRaw(totalCents * 100);
        const payables::InvoiceTerms terms = payables::invoiceTerms(vendor.terms, date);
        const std::optional<Money> discount = payables::invoiceDiscount(amount, terms.discPC);
        const qint64 id = counter.take(0);
        invoices.add({ id, vendor.id, QStringLiteral("F%1").arg(70001 + i),
            vendor.description.isEmpty() ? QVariant() : QVariant(vendor.description), date,
            terms.dueDate, terms.discountDate ? QVariant(*terms.discountDate) : QVariant(),
            QVariant::fromValue(amount), QVariant::fromValue(Money()),
            discount ? QVariant::fromValue(*discount) : QVariant(),
            terms.discPC ? QVariant(*terms.discPC) : QVariant(), false, QVariant::fromValue(amount),
            i % 3 == 0 ? QVariant(QStringLiteral("PO%1").arg(i)) : QVariant(), date.month(), year,
            false });
        for (int k = 0; k < lineCount; ++k)
            lines.add({ id, k + 1, accounts[(i + k * 7) % accounts.size()],
                QVariant::fromValue(Money::fromRaw(parts[size_t(k)] * 100)) });
        ++written;
    }
    counter.write();
    tx.commit();
    return written;
}

} // namespace

const generate::Registration payableInvoices(
    QStringLiteral("ap invoices"), 57, &generatePayableInvoices);
