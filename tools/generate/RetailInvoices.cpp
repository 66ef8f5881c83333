// Tax codes on the items, and retail invoices of the generated buyers: numbered through
// ARInvCtlPOS as the editor numbers them, from several warehouses, their buckets, tax codes,
// rates and amount worked out by the editor's own tax routines; half printed, some with a task
// line.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "core/AllocateInvoiceNo.h"
#include "retail/ARInvoicePOSTaxes.h"
#include "store/Transaction.h"

#include <QDate>
#include <QHash>

namespace {

// Picks a random element, or a null QVariant when the list is empty, in which case no random
// number is drawn.
QVariant anyKey(generate::Context &c, const QList<int> &keys)
{
    if (keys.isEmpty())
        return {};
    return keys[int(c.random.bounded(qsizetype(keys.size())))];
}

// The generated taxes' letters "V" and "C", and "K", "P" that no tax has: one to three each.
void giveItemsTaxCodes(store::Database &db)
{
    // Overwrites the codes of every item, suspended ones included. The remainder of ItemID by 7
    // decides: item 8 leaves 1 and gets VC, item 13 leaves 6 and gets P.
    db.exec(QStringLiteral("UPDATE Item SET TaxCodes = CASE ItemID % 7 WHEN 0 THEN 'V' "
                           "WHEN 1 THEN 'VC' WHEN 2 THEN 'C' WHEN 3 THEN 'K' WHEN 4 THEN 'VK' "
                           "WHEN 5 THEN 'VCP' ELSE 'P' END"));
}

// Index 0 holds the buyer's Tax1, index 1 Tax2. A tax that does not apply keeps a null id, an
// empty code and rate 0, and the invoice is written from those defaults.
struct BuyerTaxes
{
    QVariant taxId[2];
    QString code[2];
    double rate[2] = { 0, 0 };
};

BuyerTaxes taxesOf(store::Database &db, qint64 buyer)
{
    BuyerTaxes t;
    // The LEFT JOINs keep the buyer's row when either tax is missing. The columns come in two
    // groups of four, in the same order, which the loop below relies on.
    store::Statement st = db.prepare(
        QStringLiteral("SELECT b.Tax1ID, b.Tax1ExemptionNo, t1.TaxCode, t1.Rate, b.Tax2ID, "
                       "b.Tax2ExemptionNo, t2.TaxCode, t2.Rate FROM Buyer b "
                       "LEFT JOIN Tax t1 ON t1.TaxID = b.Tax1ID "
                       "LEFT JOIN Tax t2 ON t2.TaxID = b.Tax2ID WHERE b.BuyerID = ?"));
    st.bind(1, buyer);
    if (!st.step())
        return t;
    for (int n = 0; n < 2; ++n) {
        // For n = 1 the group starts at column 4: id in 4, exemption number in 5, code in 6, rate
        // in 7.
        const int at = n * 4;
        // A buyer with an exemption number pays no such tax.
        if (st.column(at).isNull() || !st.column(at + 1).toString().trimmed().isEmpty())
            continue;
        t.taxId[n] = st.column(at);
        t.code[n] = st.column(at + 2).toString();
        t.rate[n] = st.column(at + 3).toDouble();
    }
    return t;
}

int generateRetailInvoices(generate::Context &c)
{
    store::Transaction tx(c.db);
    // Must come before itemCodes is read below, or the lines would carry the old letters.
    giveItemsTaxCodes(*c.db);
    const QList<int> buyers = generate::integers(
        *c.db, QStringLiteral("SELECT BuyerID FROM Buyer WHERE Suspended = 0 ORDER BY BuyerID"));
    const QList<int> items = generate::integers(
        *c.db, QStringLiteral("SELECT ItemID FROM Item WHERE Suspended = 0 ORDER BY ItemID"));
    const QList<int> warehouses
        = generate::integers(*c.db, QStringLiteral("SELECT WarehouseID FROM Warehse"));
    const QList<int> tasks = generate::integers(*c.db, QStringLiteral("SELECT TaskID FROM Task"));
    QHash<qint64, QString> itemCodes;
    {
        store::Statement st = c.db->prepare(QStringLiteral("SELECT ItemID, TaxCodes FROM Item"));
        while (st.step())
            itemCodes.insert(st.columnInt64(0), st.column(1).toString());
    }
    if (buyers.isEmpty() || items.isEmpty()) {
        // Commits even though no invoice is made, so the tax codes just given to the items are
        // kept.
        tx.commit();
        return 0;
    }
    generate::RowWriter inv(*c.db, QStringLiteral("ARInvPOS"),
        { "ARInvoicePOSID", "InvoiceNo", "BuyerID", "WarehouseID", "InvoiceDate", "GLYear",
            "GLPeriod", "Printed", "Posted", "TimeInvoice", "InvoiceAmount", "PaidAmount", "Owing",
            "Tax1ID", "Tax2ID", "Tax1Code", "Tax2Code", "Tax1Rate", "Tax2Rate", "TaxableAmount1",
            "TaxableAmount2", "TaxableAmount3", "TaxableAmtCode1", "TaxableAmtCode2",
            "TaxableAmtCode3", "COD", "DiscPC", "DiscDays", "NetDays" });
    generate::RowWriter lines(*c.db, QStringLiteral("ARInvDetPOS"),
        { "ARInvoicePOSID", "Seq", "ItemID", "Quantity", "UnitPrice", "TaxCodes", "TaskID" });
    // A tenth of the size, but at least three: size 200 gives 20 invoices, size 10 gives 3.
    const int count = std::max(3, c.size / 10);
    const int year = QDate::currentDate().year();
    generate::InvoiceNumbers numbers(*c.db, QStringLiteral("ARInvCtlPOS"));
    for (int n = 0; n < count; ++n) {
        const core::InvoiceKey key = numbers.next();
        const qint64 buyer = anyKey(c, buyers).toLongLong();
        const BuyerTaxes taxes = taxesOf(*c.db, buyer);
        retail::TaxBuckets buckets;
        Money total;
        int seq = 0;
        // The upper bound is exclusive, so an unset invoiceLines gives one to five attempts.
        const int lineCount = c.invoiceLines > 0 ? c.invoiceLines : int(c.random.bounded(1, 6));
        for (int s = 0; s < lineCount; ++s) {
            const qint64 item = anyKey(c, items).toLongLong();
            const QString codes = itemCodes.value(item);
            // Raw money counts ten-thousandths, so the factor 100 keeps prices in whole cents: a
            // draw of 1250 becomes raw 125000, which is 12.50.
            const Money price = Money::fromRaw(qint64(c.random.bounded(100, 100000)) * 100);
            const int qty = int(c.random.bounded(1, 20));
            const Money amount = price * qty;
            // The editor refuses a line whose letters find no bucket; so does the generator.
            if (!retail::moveLineTaxes(buckets, QString(), Money(), codes, amount))
                continue;
            // A refused line has already been skipped, so Seq runs without gaps and total holds
            // just the lines written.
            lines.add({ key.id, ++seq, item, qty, QVariant::fromValue(price),
                codes.isEmpty() ? QVariant() : QVariant(codes), QVariant() });
            total += amount;
        }
        // Invoices 3, 10, 17 and so on get a task line. It raises the total but never enters the
        // buckets, so no tax is reckoned on it.
        if (!tasks.isEmpty() && n % 7 == 3) {
            const Money price = Money::fromInt(150);
            lines.add({ key.id, ++seq, QVariant(), 1, QVariant::fromValue(price), QVariant(),
                anyKey(c, tasks) });
            total += price;
        }
        // Needs the buckets of all lines, so it follows the loop. Both taxes are reckoned from the
        // same buckets, neither on top of the other.
        const Money tax1 = retail::taxAmount(taxes.code[0], taxes.rate[0], buckets);
        const Money tax2 = retail::taxAmount(taxes.code[1], taxes.rate[1], buckets);
        const Money amount = total + tax1 + tax2;
        // An unused bucket is stored as NULL in both its code and its amount, not as an empty
        // string and zero.
        const auto bucketCode = [&](int b) {
            return buckets.codes[b].isEmpty() ? QVariant() : QVariant(buckets.codes[b]);
        };
        const auto bucketAmount = [&](int b) {
            return buckets.codes[b].isEmpty() ? QVariant()
                                              : QVariant::fromValue(buckets.amounts[b]);
        };
        const auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        const QVariant warehouse = warehouses.isEmpty() ? QVariant(1) : anyKey(c, warehouses);
        // The values must keep the order of the column list given to inv. The day offset wraps at
        // 360, so the date stays within the year; even n are printed, and the whole amount is
        // still owing.
        inv.add({ key.id, key.number, buyer, warehouse, QDate(year, 1, 1).addDays(n % 360), year,
            n % 12 + 1, n % 2 == 0, false, false, QVariant::fromValue(amount),
            QVariant::fromValue(Money()), QVariant::fromValue(amount), taxes.taxId[0],
            taxes.taxId[1], text(taxes.code[0]), text(taxes.code[1]), taxes.rate[0], taxes.rate[1],
            bucketAmount(0), bucketAmount(1), bucketAmount(2), bucketCode(0), bucketCode(1),
            bucketCode(2), false, 0.0, 0, 30 });
    }
    // Written inside the transaction, so the numbering and the invoices that used it are committed
    // together.
    numbers.write();
    tx.commit();
    return count;
}

// Runs at 52, ahead of the retail receipts at 53, which read the printed rows made here.
const generate::Registration retailInvoices(
    QStringLiteral("retail invoices"), 52, &generateRetailInvoices);

} // namespace
