// A company made by make_company --generate N --post: the printed half of the retail invoices is
// marked and posted before the vouchers, and the retail books agree afterwards.
#include "store/Database.h"
#include "support/CompanyFixture.h"
#include "support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString rows(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    QStringList found;
    while (st.step())
        found.append(st.column(0).toString());
    return found.join(u' ');
}

TEST(GeneratedRetailPosting, RetailBooksAgreeAfterThePost)
{
    SKIP_ON_SERVER("make_company makes its company in a directory of its own here");
    testsupport::TempDir dir;
    QProcess make;
    make.start(QStringLiteral(VELMORA_MAKE_COMPANY),
        { dir.path(), QStringLiteral("--generate"), QStringLiteral("60"),
            QStringLiteral("--post") });
    ASSERT_TRUE(make.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(make.readAllStandardOutput());
    ASSERT_EQ(make.exitCode(), 0) << qPrintable(
        out) << qPrintable(QString::fromLocal8Bit(make.readAllStandardError()));
    EXPECT_TRUE(out.contains(QStringLiteral("retail"))) << qPrintable(out);

    store::DatabasePtr db = store::Database::open(dir.path());
    // Every retail voucher balances and is the only one of its invoice.
    EXPECT_EQ(
        rows(*db,
            "SELECT D.JVID FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
            " WHERE J.ARInvoicePOSID IS NOT NULL GROUP BY D.JVID HAVING sum(D.GLAmount) <> 0"),
        "");
    EXPECT_EQ(rows(*db,
                  "SELECT I.ARInvoicePOSID FROM ARInvPOS I WHERE I.Posted = 1 AND (SELECT count(*)"
                  " FROM JV J WHERE J.ARInvoicePOSID = I.ARInvoicePOSID) <> 1"),
        "");
    // Nothing unprinted was posted; BBalance is each buyer's posted invoices less what the
    // buyer's posted retail receipts settled.
    EXPECT_EQ(
        rows(*db, "SELECT ARInvoicePOSID FROM ARInvPOS WHERE Posted = 1 AND Printed <> 1"), "");
    EXPECT_EQ(rows(*db,
                  "SELECT B.BuyerID FROM BBalance B WHERE B.Balance <> (SELECT"
                  " coalesce(sum(I.InvoiceAmount), 0) FROM ARInvPOS I WHERE I.BuyerID = B.BuyerID"
                  " AND I.Posted = 1) - (SELECT coalesce(sum(coalesce(A.PaymentAmount, 0)"
                  " + coalesce(A.DiscTakenAmount, 0) + coalesce(A.WriteOffAmount, 0)), 0)"
                  " FROM ARInvPmtPOS A INNER JOIN ARPmtPOS P ON P.PaymentID = A.PaymentID"
                  " WHERE P.Posted = 1 AND P.BuyerID = B.BuyerID)"),
        "");
    // The retail receipts were posted after the invoices they settle: each retail invoice owes
    // what is left of it, and each posted receipt has one voucher naming its buyer alone.
    EXPECT_NE(rows(*db, "SELECT count(*) FROM ARPmtPOS WHERE Posted = 1"), "0");
    EXPECT_EQ(rows(*db,
                  "SELECT ARInvoicePOSID FROM ARInvPOS WHERE Owing <> InvoiceAmount"
                  " - coalesce(PaidAmount, 0) - coalesce(DiscTakenAmount, 0)"
                  " - coalesce(WriteOffAmount, 0)"),
        "");
    EXPECT_EQ(rows(*db,
                  "SELECT P.PaymentID FROM ARPmtPOS P WHERE P.Posted = 1 AND (SELECT count(*)"
                  " FROM JV J WHERE J.PaymentID = P.PaymentID AND J.BuyerID = P.BuyerID"
                  " AND J.CustomerID IS NULL) <> 1"),
        "");
    // Stock on hand is the signed sum of the movements, every sale's counting out.
    EXPECT_EQ(rows(*db,
                  "SELECT B.ItemID FROM IBalance B WHERE abs(B.QtyOnHand - (SELECT coalesce(sum("
                  "CASE WHEN H.TransType IN ('销售', '零售', '进退货', '现款销售', 'POS')"
                  " THEN -H.Quantity"
                  " ELSE H.Quantity END), 0) FROM IHist H WHERE H.ItemID = B.ItemID"
                  " AND H.WarehouseID = B.WarehouseID)) > 1e-6"),
        "");
}

} // namespace
