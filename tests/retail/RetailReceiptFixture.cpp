/*
 * Seeds a company for retail receipts through direct SQL and reads the results back as short texts
 * that tests compare with literals. SetUp has to run first, because it adds the banks, buyer 4 and
 * currency 4 to the rows of the base fixture. Money passes in and out in cents but is stored times
 * 100, so 54250 cents is held as 5425000. Seeding an invoice, receipt or allocation writes no
 * voucher and no BBalance row, and the final balance check depends on that.
 */
#include "RetailReceiptFixture.h"

#include "store/Database.h"

namespace retailtest {

void RetailReceiptFixture::SetUp()
{
    RetailPostingFixture::SetUp();
    auto &d = *db();
    d.exec(
        "INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, GainLossExchangeGLAccntID,"
        " APGLAccountID, APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID,"
        " DfltWriteOffGLAccountID) VALUES (4, '英镑', 4, 7950, 2100, 2110, 1200, 4900, 6900)");
    // Has no WHERE clause, so the currencies seeded by the base fixture get the write-off account
    // too.
    d.exec("UPDATE Currency SET DfltWriteOffGLAccountID = 6900");
    d.exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID) VALUES"
           " (1, '工商银行', 1010, 1), (4, '汇丰银行', 1040, 4)");
    d.exec("INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, CurrencyID) VALUES"
           " (4, 'B4', '顾客四', 4)");
    d.exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType, Suspended)"
           " VALUES (6900, '6900', '坏帐损失', 5, 0)");
}

void RetailReceiptFixture::addPostedInvoice(qint64 id, const QString &number, qint64 buyer,
    qint64 amountCents, qint64 owingCents, const QDate &date, const QVariant &discPC,
    const QVariant &discDays)
{
    // A negative owing means nothing is paid yet. With 50000 of 50000 owing, PaidAmount below
    // becomes 0; with 20000 owing it becomes 30000, so amount less paid equals Owing from the
    // start.
    if (owingCents < 0)
        owingCents = amountCents;
    db()->exec(
        "INSERT INTO ARInvPOS (ARInvoicePOSID, InvoiceNo, BuyerID, WarehouseID, InvoiceDate,"
        " InvoiceAmount, PaidAmount, Owing, GLYear, GLPeriod, Printed, Posted, DiscPC, DiscDays)"
        " VALUES (?, ?, ?, 1, ?, ?, ?, ?, 2026, 4, 1, 1, ?, ?)",
        { id, number, buyer, date.toString(Qt::ISODate), amountCents * 100,
            (amountCents - owingCents) * 100, owingCents * 100, discPC, discDays });
}

void RetailReceiptFixture::addReceipt(
    qint64 id, const QString &number, qint64 buyer, qint64 bank, const QVariant &amountCents)
{
    // A null amount must be tested before converting, because toLongLong on a null QVariant gives
    // 0 and the empty amount would be stored as zero.
    db()->exec("INSERT INTO ARPmtPOS (PaymentID, ChequeNo, BuyerID, BankID, GLYear, GLPeriod,"
               " PaymentDate, ChequeAmount, Posted, Reconciled)"
               " VALUES (?, ?, ?, ?, 2026, 5, '2026-05-10', ?, 0, 0)",
        { id, number, buyer, bank,
            amountCents.isNull() ? QVariant() : QVariant(amountCents.toLongLong() * 100) });
}

void RetailReceiptFixture::addAllocation(qint64 receipt, int seq, qint64 invoice, qint64 payCents,
    qint64 discountCents, qint64 writeOffCents, const QVariant &writeOffAccount)
{
    // A zero discount or write-off is stored as NULL, while a zero payment stays 0.
    const auto money = [](qint64 cents) { return cents == 0 ? QVariant() : QVariant(cents * 100); };
    db()->exec("INSERT INTO ARInvPmtPOS (ARInvoicePOSID, PaymentID, Seq, PaymentAmount,"
               " DiscTakenAmount, WriteOffAmount, WriteOffGLAccountID)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)",
        { invoice, receipt, seq, payCents * 100, money(discountCents), money(writeOffCents),
            writeOffAccount });
}

bool RetailReceiptFixture::receiptPosted(qint64 id) const
{
    return scalar("SELECT Posted FROM ARPmtPOS WHERE PaymentID = ?", { id }).toInt() == 1;
}

QString RetailReceiptFixture::receiptVoucher(qint64 id) const
{
    // The BuyerID condition keeps out vouchers that do not name a buyer, so such a voucher reads
    // as missing lines.
    return rowsText("SELECT D.Seq || ':' || D.GLAccountID || ':' || (D.GLAmount / 100)"
                    " FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
                    " WHERE J.PaymentID = ? AND J.TransType = '收款' AND J.BuyerID IS NOT NULL"
                    " ORDER BY D.Seq",
        { id });
}

QString RetailReceiptFixture::invoiceAmounts(qint64 id) const
{
    // Joining text with NULL yields NULL in SQL, so the unset discount and write-off of a seeded
    // invoice are read as 0; a fresh 500.00 invoice gives "0:0:0:50000".
    return rowsText("SELECT (coalesce(PaidAmount, 0) / 100) || ':' || (coalesce(DiscTakenAmount, 0)"
                    " / 100) || ':' || (coalesce(WriteOffAmount, 0) / 100) || ':' || (Owing / 100)"
                    " FROM ARInvPOS WHERE ARInvoicePOSID = ?",
        { id });
}

void RetailReceiptFixture::expectReceiptBooksAgree() const
{
    // Each query here selects the keys that break a rule, so an empty text means agreement and a
    // failure prints the offending keys.
    EXPECT_EQ(rowsText("SELECT JVID FROM JVDet GROUP BY JVID HAVING sum(GLAmount) <> 0"), "");
    EXPECT_EQ(rowsText("SELECT ARInvoicePOSID FROM ARInvPOS WHERE Owing <> InvoiceAmount"
                       " - coalesce(PaidAmount, 0) - coalesce(DiscTakenAmount, 0)"
                       " - coalesce(WriteOffAmount, 0)"),
        "");
    // Comparing the count with 1 reports a posted receipt with no voucher as well as one with two.
    EXPECT_EQ(rowsText("SELECT P.PaymentID FROM ARPmtPOS P WHERE P.Posted = 1 AND (SELECT count(*)"
                       " FROM JV J WHERE J.PaymentID = P.PaymentID AND J.TransType = '收款'"
                       " AND J.BuyerID = P.BuyerID AND J.CustomerID IS NULL) <> 1"),
        "");
    // The seeded invoices were posted without their balance: the balance moves by exactly what
    // the posted receipts settled.
    EXPECT_EQ(rowsText("SELECT B.BuyerID FROM BBalance B WHERE B.Balance <> -(SELECT"
                       " coalesce(sum(coalesce(A.PaymentAmount, 0) + coalesce(A.DiscTakenAmount, 0)"
                       " + coalesce(A.WriteOffAmount, 0)), 0) FROM ARInvPmtPOS A INNER JOIN"
                       " ARPmtPOS P ON P.PaymentID = A.PaymentID WHERE P.Posted = 1"
                       " AND P.BuyerID = B.BuyerID)"),
        "");
}

} // namespace retailtest
