/*
 * Seeds a small company and its sales invoices with plain SQL, then reads back what a posting left
 * in the vouchers, stock and customer balances. SetUp() writes the master rows that addInvoice()
 * refers to, so it has to run first. Money is stored in ten-thousandths while arguments and
 * results are in cents, hence the factor of 100 in both directions. The readers return compact
 * text or single numbers for direct comparison, and expectBooksAgree() checks the tables against
 * each other whatever was posted.
 */
#include "ARInvoicePostingFixture.h"

#include "store/Database.h"

namespace salestest {

void InvoicePostingFixture::SetUp()
{
    auto &d = *db();
    // Currency 3 has no account for exchange differences, which gives the tests a foreign customer
    // whose difference has nowhere to go.
    d.exec(
        "INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, GainLossExchangeGLAccntID,"
        " APGLAccountID, APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID)"
        " VALUES (1, '人民币', 1, 7900, 2100, 2110, 1100, 4900),"
        " (2, '美元', 2.5, 7950, 2100, 2110, 1200, 4900),"
        " (3, '港币', 2, NULL, 2100, 2110, 1200, 4900)");
    d.exec("INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription, TaxGLAccountID)"
           " VALUES (1, '增值税', 17, 'G', 'VAT', 2300), (2, '营业税', 5, 'S', 'BT', 2310)");
    d.exec("INSERT INTO ItemType (ItemTypeID, TypeName, Inventory, CostingMethod)"
           " VALUES (1, '平均', 1, 1), (2, '标准', 1, 2), (3, '服务', 0, 1)");
    // Where an item has two costs they lie far apart, such as 0.125 average against 9.99 standard
    // for item 10, so a posting that takes the wrong one shows in the figures.
    d.exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, COGSGLAccountID,"
           " InventoryGLAccountID, WgtAvgCost, StandardCost, ItemTypeID) VALUES"
           " (10, 'A', '平均商品', 4000, 5000, 1400, 1250, 99900, 1),"
           " (11, 'B', '标准商品', 4000, 5000, 1400, 77700, 30000, 2),"
           " (12, 'C', '服务', 4100, NULL, NULL, 0, 0, 3),"
           " (13, 'D', '无成本科目', 4000, NULL, NULL, 10000, 10000, 1),"
           " (14, 'E', '零成本', 4000, 5000, 1400, 0, 0, 1)");
    d.exec("INSERT INTO TaskType (TaskTypeID, TypeName, Rate, SalesGLAccountID)"
           " VALUES (2, '安装', 0, 4200)");
    // Task 0 is a task like any other.
    d.exec("INSERT INTO Task (TaskID, JobID, LineNo, TaskName, TaskTypeID) VALUES (0, 1, 1, "
           "'安装', 2)");
    d.exec("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '主仓库门市')");
    for (qint64 c = 1; c <= 4; ++c)
        addCustomer(c, QStringLiteral("C%1").arg(c));
    // Customer and currency keys are matched one to one. Only currencies 1 to 3 exist, so customer
    // 4 ends up with a currency that has no row.
    d.exec("UPDATE Customer SET CurrencyID = CustomerID");
}

// The amount is stored as given and never computed from the lines, so a test can seed an invoice
// that disagrees with its own detail.
void InvoicePostingFixture::addInvoice(qint64 id, const QString &number, qint64 customer,
    qint64 amountCents, const std::vector<InvoiceLine> &lines, const InvoiceTaxes &t, bool printed)
{
    // A null amount stays null instead of becoming 0, so an unused tax slot differs from one with
    // nothing taxable. A value of 1000 cents is stored as 100000.
    auto money = [](const QVariant &cents) {
        return cents.isNull() ? QVariant() : QVariant(cents.toLongLong() * 100);
    };
    db()->exec(
        "INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, WarehouseID, InvoiceDate,"
        " InvoiceAmount, GLYear, GLPeriod, Printed, Posted, Tax1ID, Tax2ID, Tax1Code, Tax2Code,"
        " Tax1Rate, Tax2Rate, TaxableAmtCode1, TaxableAmtCode2, TaxableAmtCode3,"
        " TaxableAmount1, TaxableAmount2, TaxableAmount3)"
        " VALUES (?, ?, ?, 1, '2026-04-15', ?, 2026, 4, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { id, number, customer, amountCents * 100, printed ? 1 : 0, t.tax1Id, t.tax2Id, t.tax1Code,
            t.tax2Code, t.tax1Rate, t.tax2Rate, t.codes[0], t.codes[1], t.codes[2],
            money(t.amountCents[0]), money(t.amountCents[1]), money(t.amountCents[2]) });
    int seq = 0;
    for (const InvoiceLine &l : lines) {
        // Seq starts at 1 and follows the order of the vector, so a test can refer to a line by
        // its position.
        db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity, UnitPrice, TaskID)"
                   " VALUES (?, ?, ?, ?, ?, ?)",
            { id, ++seq, l.itemId, l.quantity, l.priceCents * 100, l.taskId });
    }
}

// An unknown invoice or a null Posted reads as not posted.
bool InvoicePostingFixture::posted(qint64 id) const
{
    return scalar("SELECT Posted FROM ARInv WHERE ARInvoiceID = ?", { id }).toInt() == 1;
}

// A first line of 10.00 on account 1100 reads "1:1100:1000"; credits appear with a minus sign.
QString InvoicePostingFixture::voucherLines(qint64 id) const
{
    return rowsText("SELECT D.Seq || ':' || D.GLAccountID || ':' || (D.GLAmount / 100)"
                    " FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
                    " WHERE J.ARInvoiceID = ? ORDER BY D.Seq",
        { id });
}

// The cast makes a quantity of 2 read "2" and not "2.0". The quantity appears as stored, without
// the sign of its direction.
QString InvoicePostingFixture::movements(qint64 id) const
{
    return rowsText("SELECT ItemID || ':' || WarehouseID || ':' || CAST(Quantity AS BIGINT)"
                    " FROM IHist WHERE ARInvoiceID = ? ORDER BY IHistID",
        { id });
}

// An item without a balance row gives 0, the same as one whose stock is used up.
double InvoicePostingFixture::onHand(qint64 itemId, qint64 warehouseId) const
{
    return scalar("SELECT QtyOnHand FROM IBalance WHERE ItemID = ? AND WarehouseID = ?",
        { itemId, warehouseId })
        .toDouble();
}

qint64 InvoicePostingFixture::balanceCents(qint64 customer) const
{
    const QVariant v = scalar("SELECT Balance FROM CBalance WHERE CustomerID = ?", { customer });
    return v.isNull() ? -1 : v.toLongLong() / 100;
}

void InvoicePostingFixture::expectBooksAgree() const
{
    // Each query lists the keys that break a rule, so the empty text means agreement and a failure
    // names the culprits. Amounts are integers, so the voucher sums can be compared with zero
    // exactly.
    EXPECT_EQ(rowsText("SELECT JVID FROM JVDet GROUP BY JVID HAVING sum(GLAmount) <> 0"), "");
    // The coalesce gives 0 for a customer without posted invoices, whose balance must then be 0
    // too; a plain sum would be null and the row would slip through the comparison.
    EXPECT_EQ(rowsText("SELECT B.CustomerID FROM CBalance B WHERE B.Balance <> (SELECT"
                       " coalesce(sum(I.InvoiceAmount), 0) FROM ARInv I"
                       " WHERE I.CustomerID = B.CustomerID AND I.Posted = 1)"),
        "");
    // Sales are stored with a positive quantity and are negated here. Quantities are floating
    // point, so a tiny difference is tolerated.
    EXPECT_EQ(
        rowsText("SELECT B.ItemID FROM IBalance B WHERE abs(B.QtyOnHand - (SELECT coalesce(sum("
                 "CASE WHEN H.TransType = '销售' THEN -H.Quantity ELSE H.Quantity END), 0)"
                 " FROM IHist H WHERE H.ItemID = B.ItemID"
                 " AND H.WarehouseID = B.WarehouseID)) > 1e-9"),
        "");
    // Comparing with 1 catches both an invoice posted without a voucher and one posted twice.
    EXPECT_EQ(rowsText("SELECT I.ARInvoiceID FROM ARInv I WHERE I.Posted = 1 AND (SELECT"
                       " count(*) FROM JV J WHERE J.ARInvoiceID = I.ARInvoiceID) <> 1"),
        "");
}

} // namespace salestest
