/*
 * Seeds a company that can take cash sales and reads the results of a posting back through SQL.
 * SetUp adds a currency, four banks and a customer on top of the base company; addCashSale then
 * writes an unposted header with its lines straight into the tables. After a posting, the
 * remaining methods query the same database, and the book checks select offending rows, so an
 * empty text means agreement.
 */
#include "CashSaleFixture.h"

#include "store/Database.h"

namespace salestest {

void CashSaleFixture::SetUp()
{
    // The base set-up runs first: the statements below need its database, and the bank rows refer
    // to currencies 1 and 2, which are not inserted here.
    InvoicePostingFixture::SetUp();
    auto &d = *db();
    d.exec(
        "INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, GainLossExchangeGLAccntID,"
        " APGLAccountID, APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID)"
        " VALUES (5, '英镑', 3, 7950, 2100, 2110, 1200, 4900)");
    d.exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID) VALUES"
           " (1, '工商银行', 1010, 1), (2, '美元户', 1020, 2), (3, '英镑户', 1030, 5),"
           " (4, '无科目', NULL, 1)");
    addCustomer(5, QStringLiteral("C5"));
    // addCustomer is given no currency, so the customer is moved to currency 5 afterwards.
    d.exec("UPDATE Customer SET CurrencyID = 5 WHERE CustomerID = 5");
}

void CashSaleFixture::addCashSale(qint64 id, const QString &number, qint64 customer, qint64 bankId,
    qint64 amountCents, qint64 dueRaw, const std::vector<InvoiceLine> &lines, bool printed)
{
    // Money columns hold ten-thousandths: 1000 cents are stored as 100000. dueRaw is already in
    // that unit and goes in unchanged.
    db()->exec("INSERT INTO ARInvPAY (ARInvoicePAYID, InvoiceNo, CustomerID, WarehouseID,"
               " InvoiceDate, InvoiceAmount, DiscAmountDaZhe, GLYear, GLPeriod, Printed, Posted,"
               " BankID) VALUES (?, ?, ?, 1, '2026-04-15', ?, ?, 2026, 4, ?, 0, ?)",
        { id, number, customer, amountCents * 100, dueRaw, printed ? 1 : 0, bankId });
    int seq = 0;
    for (const InvoiceLine &l : lines) {
        db()->exec("INSERT INTO ARInvDetPAY (ARInvoicePAYID, Seq, ItemID, Quantity, UnitPrice,"
                   " TaskID) VALUES (?, ?, ?, ?, ?, ?)",
            { id, ++seq, l.itemId, l.quantity, l.priceCents * 100, l.taskId });
    }
}

bool CashSaleFixture::cashSalePosted(qint64 id) const
{
    return scalar("SELECT Posted FROM ARInvPAY WHERE ARInvoicePAYID = ?", { id }).toInt() == 1;
}

QString CashSaleFixture::cashVoucherLines(qint64 id) const
{
    return rowsText("SELECT D.Seq || ':' || D.GLAccountID || ':' || (D.GLAmount / 100)"
                    " FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
                    " WHERE J.ARInvoicePAYID = ? ORDER BY D.Seq",
        { id });
}

void CashSaleFixture::expectCashBooksAgree() const
{
    // The sums run over signed amounts, debits against credits, so a balanced voucher gives
    // exactly 0.
    EXPECT_EQ(rowsText("SELECT JVID FROM JVDet GROUP BY JVID HAVING sum(GLAmount) <> 0"), "");
    // JVAmount must equal the positive lines alone. coalesce turns a missing sum into 0; with NULL
    // the comparison would let a voucher without such lines slip through.
    EXPECT_EQ(rowsText("SELECT J.JVID FROM JV J WHERE J.JVAmount <> (SELECT"
                       " coalesce(sum(D.GLAmount), 0) FROM JVDet D WHERE D.JVID = J.JVID"
                       " AND D.GLAmount > 0)"),
        "");
    // Sales movements are stored with positive quantities, so they are negated here: 10 received
    // and 2 sold must leave 8. The tolerance absorbs floating-point rounding.
    EXPECT_EQ(
        rowsText("SELECT B.ItemID FROM IBalance B WHERE abs(B.QtyOnHand - (SELECT coalesce(sum("
                 "CASE WHEN H.TransType IN ('销售', '现款销售', 'POS') THEN -H.Quantity"
                 " ELSE H.Quantity END), 0) FROM IHist H WHERE H.ItemID = B.ItemID"
                 " AND H.WarehouseID = B.WarehouseID)) > 1e-9"),
        "");
    // Comparing with 1 catches a posted sale without a voucher as well as one posted twice.
    EXPECT_EQ(rowsText("SELECT I.ARInvoicePAYID FROM ARInvPAY I WHERE I.Posted = 1 AND (SELECT"
                       " count(*) FROM JV J WHERE J.ARInvoicePAYID = I.ARInvoicePAYID) <> 1"),
        "");
}

} // namespace salestest
