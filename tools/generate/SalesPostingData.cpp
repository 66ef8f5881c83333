// What makes the generated invoices worth posting: every currency with all its accounts and the
// customers of the foreign one, standard costs, a task type with its tasks, opening stock, and on
// the invoices task lines, taxes set directly (the invoice editor never sets them) and the print
// mark on half of them. make_company --post then posts the printed ones.
#include "generate/Generator.h"

#include "core/RoundOff.h"
#include "inventory/StockMovement.h"
#include "sales/ARInvoicePosting.h"
#include "store/Transaction.h"

#include <QDate>

namespace {

int accountOfType(generate::Context &c, int type, int skip = 0)
{
    return generate::firstValue(*c.db,
        QStringLiteral("SELECT GLAccountID FROM GLAccnt WHERE AccountType = %1 "
                       "ORDER BY GLAccountID LIMIT 1 OFFSET %2")
            .arg(type)
            .arg(skip))
        .toInt();
}

// Every currency with its write-off and exchange accounts; one customer in four on the foreign
// currency, whose rate is not 1.
int completeCurrencies(generate::Context &c)
{
    store::Transaction tx(c.db);
    const int expense = accountOfType(c, 4, 1);
    c.db->exec(QStringLiteral("UPDATE Currency SET DfltWriteOffGLAccountID = ?"
                              " WHERE DfltWriteOffGLAccountID IS NULL"),
        { expense });
    c.db->exec(QStringLiteral("UPDATE Currency SET GainLossExchangeGLAccntID = ?"
                              " WHERE GainLossExchangeGLAccntID IS NULL"),
        { expense });
    const QVariant foreign = generate::firstValue(
        *c.db, QStringLiteral("SELECT min(CurrencyID) FROM Currency WHERE ExchangeRate <> 1"));
    int moved = 0;
    if (!foreign.isNull())
        moved = c.db->exec(
            QStringLiteral("UPDATE Customer SET CurrencyID = ? WHERE CustomerID % 4 = 3"),
            { foreign });
    tx.commit();
    return moved;
}

// Standard costs on every item (half the price, whole cents), a task type on the service sales
// account and ten tasks of it, and opening stock of every stocked item in the first warehouse.
int generateCostsTasksAndOpeningStock(generate::Context &c)
{
    store::Transaction tx(c.db);
    c.db->exec(QStringLiteral(
        "UPDATE Item SET StandardCost = (UnitPrice / 200) * 100 WHERE UnitPrice IS NOT NULL"));
    c.db->exec(QStringLiteral("INSERT INTO TaskType (TaskTypeID, TypeName, Rate, SalesGLAccountID)"
                              " VALUES (1, '安装调试', 500000, ?)"),
        { accountOfType(c, 3, 1) ? accountOfType(c, 3, 1) : accountOfType(c, 3) });
    generate::RowWriter tasks(
        *c.db, QStringLiteral("Task"), { "TaskID", "LineNo", "TaskName", "TaskTypeID" });
    for (int t = 0; t < 10; ++t)
        tasks.add({ t, t + 1, QStringLiteral("安装任务%1").arg(t + 1), 1 });

    const QList<int> stocked = generate::integers(*c.db,
        QStringLiteral("SELECT I.ItemID FROM Item I INNER JOIN ItemType T"
                       " ON T.ItemTypeID = I.ItemTypeID WHERE T.Inventory = 1 ORDER BY I.ItemID"));
    const int year = QDate::currentDate().year();
    inventory::StockMovement m;
    m.warehouseId = 1;
    m.year = year;
    m.period = 1;
    m.date = QDate(year, 1, 1);
    m.transType = inventory::receiptWord();
    m.description = QStringLiteral("期初库存");
    m.sourceField = QStringLiteral("ReceiptID");
    m.quantity = 1000;
    qint64 id = stocked.isEmpty() ? 0 : inventory::reserveMovementIds(*c.db, int(stocked.size()));
    for (int item : stocked) {
        m.itemId = item;
        inventory::writeMovement(*c.db, id++, m);
        inventory::addToBalance(*c.db, item, 1, m.quantity);
    }
    tx.commit();
    return int(stocked.size()) + 10;
}

// On the invoices: a task line on one in seven, tax 1 on one in five (set directly on the invoice
// and added to its amount), and the print mark on every second one.
int generateInvoiceExtras(generate::Context &c)
{
    store::Transaction tx(c.db);
    const QVariant service = generate::firstValue(*c.db,
        QStringLiteral("SELECT min(I.ItemID) FROM Item I INNER JOIN ItemType T"
                       " ON T.ItemTypeID = I.ItemTypeID WHERE T.Inventory = 0"));
    int changed = 0;
    if (!service.isNull()) {
        const QList<int> ids = generate::integers(
            *c.db, QStringLiteral("SELECT ARInvoiceID FROM ARInv WHERE ARInvoiceID % 7 = 3"));
        for (int id : ids) {
            const int seq = generate::firstValue(*c.db,
                QStringLiteral("SELECT coalesce(max(Seq), 0) + 1 FROM ARInvDet"
                               " WHERE ARInvoiceID = %1")
                    .arg(id))
                                .toInt();
            const qint64 hours = 1 + id % 8;
            const qint64 priceRaw = 800000; // 80.00 an hour
            c.db->exec(QStringLiteral("INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity,"
                                      " UnitPrice, TaskID) VALUES (?, ?, ?, ?, ?, ?)"),
                { id, seq, service, double(hours), priceRaw, id % 10 });
            c.db->exec(QStringLiteral("UPDATE ARInv SET InvoiceAmount = InvoiceAmount + ?,"
                                      " Owing = Owing + ? WHERE ARInvoiceID = ?"),
                { hours * priceRaw, hours * priceRaw, id });
            ++changed;
        }
    }
    const QVariant taxCode
        = generate::firstValue(*c.db, QStringLiteral("SELECT TaxCode FROM Tax WHERE TaxID = 1"));
    const QVariant taxRate
        = generate::firstValue(*c.db, QStringLiteral("SELECT Rate FROM Tax WHERE TaxID = 1"));
    if (!taxCode.isNull()) {
        std::vector<std::pair<qint64, Money>> taxed;
        {
            store::Statement st = c.db->prepare(QStringLiteral(
                "SELECT ARInvoiceID, InvoiceAmount FROM ARInv WHERE ARInvoiceID % 5 = 1"));
            while (st.step())
                taxed.emplace_back(st.columnInt64(0), Money::fromRaw(st.column(1).toLongLong()));
        }
        for (const auto &[id, amount] : taxed) {
            sales::TaxableAmounts taxable;
            taxable.codes[0] = taxCode.toString();
            taxable.amounts[0] = amount;
            const Money tax = sales::invoiceTax(taxCode.toString(), taxRate.toDouble(), taxable);
            c.db->exec(QStringLiteral("UPDATE ARInv SET Tax1ID = 1, Tax1Code = ?, Tax1Rate = ?,"
                                      " TaxableAmtCode1 = ?, TaxableAmount1 = ?, InvoiceAmount = ?,"
                                      " Owing = ? WHERE ARInvoiceID = ?"),
                { taxCode, taxRate, taxCode, qint64(amount.raw()), qint64((amount + tax).raw()),
                    qint64((amount + tax).raw()), id });
            ++changed;
        }
    }
    changed += c.db->exec(QStringLiteral("UPDATE ARInv SET Printed = 1 WHERE ARInvoiceID % 2 = 0"));
    tx.commit();
    return changed;
}

const generate::Registration currencies(QStringLiteral("currencies"), 31, &completeCurrencies);
const generate::Registration openingStock(
    QStringLiteral("stock"), 45, &generateCostsTasksAndOpeningStock);
const generate::Registration invoiceExtras(
    QStringLiteral("inv extras"), 51, &generateInvoiceExtras);

} // namespace
