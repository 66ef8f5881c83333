/*
 * Seeds a company by direct SQL and reads the results back as short texts that a test can compare
 * in one line. SetUp builds on the invoice posting company; a test then adds invoices, receipts
 * and allocations, runs the posting, and asks for the voucher, the invoice amounts and the state
 * of the books. Amounts pass in and out in cents while the tables hold ten-thousandths, so the
 * helpers multiply or divide by 100. The seeded invoices write no voucher and no balance row.
 */
#include "ReceiptFixture.h"

#include "store/Database.h"

namespace salestest {

void ReceiptFixture::SetUp()
{
    InvoicePostingFixture::SetUp();
    auto &d = *db();
    d.exec(
        "INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, GainLossExchangeGLAccntID,"
        " APGLAccountID, APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID,"
        " DfltWriteOffGLAccountID)"
        " VALUES (5, '英镑', 4, 7950, 2100, 2110, 1200, 4900, 6900)");
    // No WHERE: the base fixture's currencies get the write-off account too, which is why this
    // follows its SetUp.
    d.exec("UPDATE Currency SET DfltWriteOffGLAccountID = 6900");
    d.exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID) VALUES"
           " (1, '工商银行', 1010, 1), (2, '中国银行', 1020, 2), (5, '汇丰银行', 1050, 5)");
    // addCustomer writes currency 1, so the customer is moved to currency 5 afterwards.
    addCustomer(5, QStringLiteral("C5"));
    d.exec("UPDATE Customer SET CurrencyID = 5 WHERE CustomerID = 5");
}

void ReceiptFixture::addPostedInvoice(qint64 id, const QString &number, qint64 customer,
    qint64 amountCents, qint64 owingCents, const QVariant &discPC, const QVariant &discDays)
{
    // A negative owing, the default, means nothing is paid yet: 10000 gives Owing 1000000 and
    // PaidAmount 0, while 10000 with 4000 owing gives 400000 and 600000.
    if (owingCents < 0)
        owingCents = amountCents;
    db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, WarehouseID, InvoiceDate,"
               " InvoiceAmount, PaidAmount, Owing, GLYear, GLPeriod, Printed, Posted, DiscPC,"
               " DiscDays) VALUES (?, ?, ?, 1, '2026-04-01', ?, ?, ?, 2026, 4, 1, 1, ?, ?)",
        { id, number, customer, amountCents * 100, (amountCents - owingCents) * 100,
            owingCents * 100, discPC, discDays });
}

void ReceiptFixture::addReceipt(
    qint64 id, const QString &number, qint64 customer, qint64 bank, const QVariant &amountCents)
{
    // An empty amount is stored as NULL, not 0, so a test can tell how posting treats it.
    db()->exec("INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, BankID, GLYear, GLPeriod,"
               " PaymentDate, ChequeAmount, Posted, Reconciled)"
               " VALUES (?, ?, ?, ?, 2026, 5, '2026-05-10', ?, 0, 0)",
        { id, number, customer, bank,
            amountCents.isNull() ? QVariant() : QVariant(amountCents.toLongLong() * 100) });
}

void ReceiptFixture::addAllocation(qint64 receipt, int seq, qint64 invoice, qint64 payCents,
    qint64 discountCents, qint64 writeOffCents, const QVariant &writeOffAccount)
{
    // Zero discount and write-off are stored as NULL, so posting meets empty columns; the payment
    // is written even when it is 0.
    const auto money = [](qint64 cents) { return cents == 0 ? QVariant() : QVariant(cents * 100); };
    db()->exec("INSERT INTO ARInvPmt (ARInvoiceID, PaymentID, Seq, PaymentAmount,"
               " DiscTakenAmount, WriteOffAmount, WriteOffGLAccountID)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)",
        { invoice, receipt, seq, payCents * 100, money(discountCents), money(writeOffCents),
            writeOffAccount });
}

bool ReceiptFixture::receiptPosted(qint64 id) const
{
    return scalar("SELECT Posted FROM ARPmt WHERE PaymentID = ?", { id }).toInt() == 1;
}

QString ReceiptFixture::receiptVoucher(qint64 id) const
{
    // The division is on whole numbers and drops anything below a cent, so whether a voucher
    // balances has to be checked on the raw amounts.
    return rowsText("SELECT D.Seq || ':' || D.GLAccountID || ':' || (D.GLAmount / 100)"
                    " FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
                    " WHERE J.PaymentID = ? AND J.TransType = '收款' ORDER BY D.Seq",
        { id });
}

QString ReceiptFixture::invoiceAmounts(qint64 id) const
{
    // Discount and write-off are not set on a seeded invoice and read as 0 here.
    return rowsText("SELECT (coalesce(PaidAmount, 0) / 100) || ':' || (coalesce(DiscTakenAmount, 0)"
                    " / 100) || ':' || (coalesce(WriteOffAmount, 0) / 100) || ':' || (Owing / 100)"
                    " FROM ARInv WHERE ARInvoiceID = ?",
        { id });
}

void ReceiptFixture::expectReceiptBooksAgree() const
{
    // Each query lists the keys that break a rule, so an empty text passes and a failure names the
    // rows concerned.
    EXPECT_EQ(rowsText("SELECT JVID FROM JVDet GROUP BY JVID HAVING sum(GLAmount) <> 0"), "");
    EXPECT_EQ(rowsText("SELECT ARInvoiceID FROM ARInv WHERE Owing <> InvoiceAmount"
                       " - coalesce(PaidAmount, 0) - coalesce(DiscTakenAmount, 0)"
                       " - coalesce(WriteOffAmount, 0)"),
        "");
    EXPECT_EQ(rowsText("SELECT P.PaymentID FROM ARPmt P WHERE P.Posted = 1 AND (SELECT count(*)"
                       " FROM JV J WHERE J.PaymentID = P.PaymentID AND J.TransType = '收款'"
                       " AND J.CustomerID = P.CustomerID) <> 1"),
        "");
    // The seeded invoices were posted without their balance: the balance moves by exactly what
    // the posted receipts settled.
    EXPECT_EQ(rowsText("SELECT B.CustomerID FROM CBalance B WHERE B.Balance <> -(SELECT"
                       " coalesce(sum(coalesce(A.PaymentAmount, 0) + coalesce(A.DiscTakenAmount, 0)"
                       " + coalesce(A.WriteOffAmount, 0)), 0) FROM ARInvPmt A INNER JOIN ARPmt P"
                       " ON P.PaymentID = A.PaymentID WHERE P.Posted = 1"
                       " AND P.CustomerID = B.CustomerID)"),
        "");
}

} // namespace salestest
