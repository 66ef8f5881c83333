/*
 * Builds a small set of books for retail postings and reads back what a posting did to them. SetUp
 * writes the master rows, addInvoice and addStock add what a test needs, and the query helpers
 * return flags, amounts or compact text to compare. Callers give and get money in cents, while the
 * tables hold it a hundred times larger, so writes multiply by 100 and reads divide by 100.
 * expectBooksAgree compares the tables with each other and needs no expected figures from the
 * test.
 */
#include "RetailPostingFixture.h"

#include "store/Database.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>

namespace retailtest {

// Bucket G holds both lines of twoTaxLines(), 2 x 100.00 + 80.00 = 280.00, and bucket P only the
// "GP" line, 200.00. The third code and amount stay null. Change the two functions together, or
// the taxable amounts no longer fit the lines.
RetailTaxes twoTaxes()
{
    RetailTaxes t;
    t.tax1Id = 1;
    t.tax2Id = 2;
    t.tax1Code = "G";
    t.tax2Code = "P";
    t.tax1Rate = 6.0;
    t.tax2Rate = 10.0;
    t.codes[0] = "G";
    t.codes[1] = "P";
    t.amountCents[0] = 28000;
    t.amountCents[1] = 20000;
    return t;
}

std::vector<RetailLine> twoTaxLines()
{
    return { { item::service, 2, 10000, "GP" }, { item::service, 1, 8000, "G" } };
}

void RetailPostingFixture::SetUp()
{
    auto &d = *db();
    // Each currency has its own receivable and exchange accounts, so a voucher shows which
    // currency's accounts were used.
    d.exec(
        "INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, GainLossExchangeGLAccntID,"
        " APGLAccountID, APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID)"
        " VALUES (1, '人民币', 1, 7900, 2100, 2110, 1100, 4900),"
        " (2, '美元', 3, 7950, 2100, 2110, 1200, 4900)");
    d.exec("INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription, TaxGLAccountID)"
           " VALUES (1, '销售税', 6, 'G', '销售税', 2300), (2, '地方税', 10, 'P', '地方税', 2310)");
    d.exec("INSERT INTO ItemType (ItemTypeID, TypeName, Inventory, CostingMethod)"
           " VALUES (1, '平均', 1, 1), (3, '服务', 0, 1)");
    // Costs are in stored units: 11230 is 1.123. The standard cost of 9.99 lies far from it, so a
    // cost taken from the wrong column stands out. The service item has no cost or stock account.
    d.exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID, COGSGLAccountID,"
           " InventoryGLAccountID, WgtAvgCost, StandardCost, ItemTypeID) VALUES"
           " (10, 'A', '平均商品', 4000, 5000, 1400, 11230, 99900, 1),"
           " (12, 'C', '服务', 4100, NULL, NULL, 0, 0, 3)");
    d.exec("INSERT INTO TaskType (TaskTypeID, TypeName, Rate, SalesGLAccountID)"
           " VALUES (2, '安装', 0, 4200)");
    d.exec("INSERT INTO Job (JobID, JobName) VALUES (1, '装修工程')");
    // Task 0 is a task like any other.
    d.exec("INSERT INTO Task (TaskID, JobID, LineNo, TaskName, TaskTypeID) VALUES (0, 1, 1, "
           "'安装', 2)");
    d.exec("INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, '主门市'), (2, '二门市')");
    d.exec("INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, CurrencyID, TaxNo) VALUES"
           " (1, 'B1', '顾客一', 1, 'TX-1'), (2, 'B2', '顾客二', 2, NULL),"
           " (3, 'B3', '顾客三', 1, NULL)");
    // Buyer 3 gets no row, so balanceCents(3) is -1 until something writes one.
    d.exec("INSERT INTO BBalance (BuyerID, Balance) VALUES (1, 0), (2, 0)");
}

// Windows go first and settle last, so events and deferred deletions left by the closing windows
// are handled before the next test. The guarded pointers cover a window that is destroyed along
// with another.
void RetailPostingFixture::TearDown()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : ui::formRegistry().windows())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    settle();
}

void RetailPostingFixture::settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Writes only the invoice and its lines; no voucher, movement or balance is touched. The amount is
// not checked against lines and taxes, which lets a test seed an invoice that does not add up.
void RetailPostingFixture::addInvoice(qint64 id, const QString &number, qint64 buyer,
    qint64 amountCents, const std::vector<RetailLine> &lines, const RetailTaxes &t, bool isPrinted)
{
    // Null stays null, so an unused tax bucket is not stored as zero; 28000 cents become 2800000.
    auto money = [](const QVariant &cents) {
        return cents.isNull() ? QVariant() : QVariant(cents.toLongLong() * 100);
    };
    db()->exec(
        "INSERT INTO ARInvPOS (ARInvoicePOSID, InvoiceNo, BuyerID, WarehouseID, InvoiceDate,"
        " InvoiceAmount, Owing, GLYear, GLPeriod, Printed, Posted, Tax1ID, Tax2ID, Tax1Code,"
        " Tax2Code, Tax1Rate, Tax2Rate, TaxableAmtCode1, TaxableAmtCode2, TaxableAmtCode3,"
        " TaxableAmount1, TaxableAmount2, TaxableAmount3, NetDays)"
        " VALUES (?, ?, ?, 1, '2026-04-15', ?, ?, 2026, 4, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
        " ?, 30)",
        { id, number, buyer, amountCents * 100, amountCents * 100, isPrinted ? 1 : 0, t.tax1Id,
            t.tax2Id, t.tax1Code, t.tax2Code, t.tax1Rate, t.tax2Rate, t.codes[0], t.codes[1],
            t.codes[2], money(t.amountCents[0]), money(t.amountCents[1]),
            money(t.amountCents[2]) });
    // Lines are numbered from 1 in the order given.
    int seq = 0;
    for (const RetailLine &l : lines) {
        db()->exec("INSERT INTO ARInvDetPOS (ARInvoicePOSID, Seq, ItemID, Quantity, UnitPrice,"
                   " TaxCodes, TaskID, JobID, ItemOvDesc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { id, ++seq, l.itemId, l.quantity, l.priceCents * 100, l.codes, l.taskId, l.jobId,
                l.ovDesc.isEmpty() ? QVariant() : QVariant(l.ovDesc) });
    }
}

// Movement and balance are written with the same quantity, or expectBooksAgree would fail before
// anything is posted. Call it once per item and warehouse, as it inserts a balance row rather than
// adding to one. Period 3 lies before the invoices' period 4.
void RetailPostingFixture::addStock(qint64 itemId, qint64 warehouseId, double quantity)
{
    db()->exec("INSERT INTO IHist (ItemID, WarehouseID, TransType, Quantity, GLYear, GLPeriod)"
               " VALUES (?, ?, '进货', ?, 2026, 3)",
        { itemId, warehouseId, quantity });
    db()->exec("INSERT INTO IBalance (ItemID, WarehouseID, QtyOnHand) VALUES (?, ?, ?)",
        { itemId, warehouseId, quantity });
}

// An id without an invoice reads as false too, since a null value converts to 0.
bool RetailPostingFixture::posted(qint64 id) const
{
    return scalar("SELECT Posted FROM ARInvPOS WHERE ARInvoicePOSID = ?", { id }).toInt() == 1;
}

bool RetailPostingFixture::printed(qint64 id) const
{
    return scalar("SELECT Printed FROM ARInvPOS WHERE ARInvoicePOSID = ?", { id }).toInt() == 1;
}

// A stored GLAmount of 3168000 on account 1100 in Seq 1 reads "1:1100:31680".
QString RetailPostingFixture::voucherLines(qint64 id) const
{
    return rowsText("SELECT D.Seq || ':' || D.GLAccountID || ':' || (D.GLAmount / 100)"
                    " FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
                    " WHERE J.ARInvoicePOSID = ? ORDER BY D.Seq",
        { id });
}

// Quantities are cast to whole numbers, so fractions do not show; use onHand where they matter.
QString RetailPostingFixture::movements(qint64 id) const
{
    return rowsText("SELECT ItemID || ':' || WarehouseID || ':' || CAST(Quantity AS BIGINT)"
                    " FROM IHist WHERE ARInvoicePOSID = ? ORDER BY IHistID",
        { id });
}

QVariant RetailPostingFixture::onHand(qint64 itemId, qint64 warehouseId) const
{
    return scalar("SELECT QtyOnHand FROM IBalance WHERE ItemID = ? AND WarehouseID = ?",
        { itemId, warehouseId });
}

qint64 RetailPostingFixture::balanceCents(qint64 buyer) const
{
    const QVariant v = scalar("SELECT Balance FROM BBalance WHERE BuyerID = ?", { buyer });
    return v.isNull() ? -1 : v.toLongLong() / 100;
}

// Each query selects the rows that break a rule, so an empty text means agreement and a failure
// prints the ids concerned.
void RetailPostingFixture::expectBooksAgree() const
{
    EXPECT_EQ(rowsText("SELECT JVID FROM JVDet GROUP BY JVID HAVING sum(GLAmount) <> 0"), "");
    // coalesce makes the sum 0 for a buyer without posted invoices; with NULL the comparison would
    // drop the row and hide a wrong balance.
    EXPECT_EQ(rowsText("SELECT B.BuyerID FROM BBalance B WHERE B.Balance <> (SELECT"
                       " coalesce(sum(I.InvoiceAmount), 0) FROM ARInvPOS I"
                       " WHERE I.BuyerID = B.BuyerID AND I.Posted = 1)"),
        "");
    // Sales movements hold positive quantities and are subtracted: 20 received and 5 sold must
    // leave 15. The tolerance absorbs floating-point rounding.
    EXPECT_EQ(rowsText("SELECT B.ItemID FROM IBalance B WHERE abs(B.QtyOnHand - (SELECT"
                       " coalesce(sum(CASE WHEN H.TransType IN ('销售', '零售') THEN -H.Quantity"
                       " ELSE H.Quantity END), 0) FROM IHist H WHERE H.ItemID = B.ItemID"
                       " AND H.WarehouseID = B.WarehouseID)) > 1e-9"),
        "");
    // Comparing with exactly 1 catches an invoice posted twice as well as one without a voucher.
    EXPECT_EQ(rowsText("SELECT I.ARInvoicePOSID FROM ARInvPOS I WHERE I.Posted = 1 AND (SELECT"
                       " count(*) FROM JV J WHERE J.ARInvoicePOSID = I.ARInvoicePOSID) <> 1"),
        "");
}

} // namespace retailtest
