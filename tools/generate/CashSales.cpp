// Printed cash sales in both currencies, numbered through AllocateInvoiceNo as the cash-sale
// editor numbers them, each into a bank of its customer's currency. Their amounts follow the
// editor's rules: one in three has its discount typed after the lines (the due amount a whole
// unit), one in three before them (the due amount keeping its cents), the rest none. One in seven
// stays unprinted. make_company --post posts the printed ones.
#include "generate/Generator.h"
#include "generate/Numbering.h"

#include "core/AllocateInvoiceNo.h"
#include "core/CashAmounts.h"
#include "core/RoundOff.h"
#include "store/Transaction.h"

#include <QDate>
#include <QHash>

namespace {

int generateCashSales(generate::Context &c)
{
    // Holds one bank per currency, the lowest BankID that has a GL account. Customers whose
    // currency has no such bank are dropped from the list below, so a sale can't be paired with a
    // bank in another currency.
    QHash<int, int> bankOfCurrency;
    {
        store::Statement st = c.db->prepare(QStringLiteral(
            "SELECT CurrencyID, min(BankID) FROM Bank WHERE BankGLAccountID IS NOT NULL"
            " GROUP BY CurrencyID"));
        while (st.step())
            bankOfCurrency.insert(st.column(0).toInt(), st.column(1).toInt());
    }
    QList<QPair<int, int>> customers; // customer, bank
    {
        store::Statement st = c.db->prepare(
            QStringLiteral("SELECT CustomerID, CurrencyID FROM Customer ORDER BY CustomerID"));
        while (st.step()) {
            const auto bank = bankOfCurrency.constFind(st.column(1).toInt());
            if (bank != bankOfCurrency.constEnd())
                customers.append({ st.column(0).toInt(), *bank });
        }
    }
    const QList<int> items = generate::integers(*c.db, QStringLiteral("SELECT ItemID FROM Item"));
    const QList<int> warehouses
        = generate::integers(*c.db, QStringLiteral("SELECT WarehouseID FROM Warehse"));
    // Checked before the transaction opens and before any number is taken, because the random
    // picks below need a non-empty list to index. Missing warehouses don't stop the run.
    if (customers.isEmpty() || items.isEmpty())
        return 0;
    store::Transaction tx(c.db);
    generate::RowWriter sales(*c.db, QStringLiteral("ARInvPAY"),
        { "ARInvoicePAYID", "InvoiceNo", "CustomerID", "WarehouseID", "BankID", "InvoiceDate",
            "GLYear", "GLPeriod", "Printed", "Posted", "TimeInvoice", "InvoiceAmount",
            "DiscPCDaZhe", "DiscAmountDaZhe", "ShouKuan", "ZhaoLing" });
    generate::RowWriter lines(*c.db, QStringLiteral("ARInvDetPAY"),
        { "ARInvoicePAYID", "Seq", "ItemID", "Quantity", "UnitPrice" });
    // A twentieth of the requested size, but at least three: size 1000 gives 50 sales, and
    // anything below 80 gives 3.
    const int count = std::max(3, c.size / 20);
    const int year = QDate::currentDate().year();
    const double discounts[] = { 9, 8.5, 7, 9.5 };
    generate::InvoiceNumbers numbers(*c.db, QStringLiteral("ARInvCtlPAY"));
    for (int n = 0; n < count; ++n) {
        const core::InvoiceKey key = numbers.next();
        // The generator in the context is shared and seeded, so the order of draws is part of the
        // result. An extra draw here changes the later sales and whatever later generators draw.
        const auto [customer, bank] = customers[int(c.random.bounded(qsizetype(customers.size())))];
        Money total;
        // The upper bound of bounded() is exclusive, so this gives one to five lines, and the
        // quantity below runs from 1 to 19.
        const int lineCount = c.invoiceLines > 0 ? c.invoiceLines : int(c.random.bounded(1, 6));
        for (int s = 0; s < lineCount; ++s) {
            const Money price = Money::fromRaw(qint64(c.random.bounded(100, 100000)) * 100);
            const int qty = int(c.random.bounded(1, 20));
            lines.add({ key.id, s + 1, items[int(c.random.bounded(qsizetype(items.size())))], qty,
                QVariant::fromValue(price) });
            // Rounds the line before adding it, so the total is a sum of whole-cent line amounts.
            // The header row is written after the loop because it needs this total.
            total += Money::fromDouble(core::roundCents(price.toLongDouble() * qty));
        }
        QVariant tenths;
        Money due = total;
        // With n % 3 equal to 2 the discount stays null and the due amount equals the total. The
        // rate cycles by four and the rule by three, so the combinations repeat after twelve
        // sales; n = 4 takes 9 with cashDueAfterLines.
        if (n % 3 != 2) {
            const double d = discounts[n % 4];
            tenths = d;
            due = n % 3 == 0 ? core::cashDueAfterDiscount(total, d)
                             : core::cashDueAfterLines(total, d);
        }
        const Money tendered = Money::fromInt(qint64(due.toLongDouble()) + n % 50);
        const QVariant warehouse = warehouses.isEmpty()
            ? QVariant(1)
            : QVariant(warehouses[int(c.random.bounded(qsizetype(warehouses.size())))]);
        // Values follow the field order given to the writer. InvoiceAmount takes the total before
        // discount, and DiscAmountDaZhe takes the amount due, not the amount taken off. Adding at
        // most 359 days to 1 January keeps the date inside the year.
        sales.add({ key.id, key.number, customer, warehouse, bank,
            QDate(year, 1, 1).addDays(n % 360), year, n % 12 + 1, n % 7 != 6, false, false,
            QVariant::fromValue(total), tenths, QVariant::fromValue(due),
            QVariant::fromValue(tendered), QVariant::fromValue(core::cashChange(tendered, due)) });
    }
    // Comes after the last number is taken and before the commit, so the numbering and the rows
    // that use it are committed together.
    numbers.write();
    tx.commit();
    return count;
}

// Order 52 puts this after the items at 40, whose ItemIDs the lines draw on.
const generate::Registration cashSales(QStringLiteral("cash sales"), 52, &generateCashSales);

} // namespace
