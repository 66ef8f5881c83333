// A company made by make_company --generate N --post: the printed invoices are posted through the
// invoice posting before the vouchers, and the books agree afterwards.
#include "store/Database.h"
#include "support/CompanyFixture.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <tuple>

#include <gtest/gtest.h>

namespace {

QString text(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    QStringList rows;
    while (st.step())
        rows.append(st.column(0).toString());
    return rows.join(u' ');
}

qint64 number(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    return st.step() ? st.column(0).toLongLong() : -1;
}

TEST(GeneratedCompanyPosting, InvoicesPostedBeforeTheVouchersLeaveTheBooksAgreeing)
{
    SKIP_ON_SERVER("make_company makes its company in a directory of its own here");
    testsupport::TempDir dir;
    QProcess make;
    make.start(QStringLiteral(VELMORA_MAKE_COMPANY),
        { dir.path(), QStringLiteral("--generate"), QStringLiteral("200"),
            QStringLiteral("--post") });
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const QString output = QString::fromUtf8(make.readAllStandardOutput());
    EXPECT_TRUE(output.contains(
        QRegularExpression(QStringLiteral("invoices +[1-9]\\d* \\(\\d+ ms\\), 0 refused"))))
        << output.toStdString();

    store::DatabasePtr db = store::Database::open(dir.path());
    // What was generated: printed and unprinted invoices, some foreign, some taxed, task lines.
    EXPECT_GT(number(*db, "SELECT count(*) FROM ARInv WHERE Printed = 1"), 0);
    EXPECT_GT(number(*db, "SELECT count(*) FROM ARInv WHERE Printed = 0 OR Printed IS NULL"), 0);
    EXPECT_GT(number(*db, "SELECT count(*) FROM ARInv WHERE Tax1ID IS NOT NULL AND Posted = 1"), 0);
    EXPECT_GT(number(*db, "SELECT count(*) FROM ARInvDet WHERE TaskID IS NOT NULL"), 0);
    EXPECT_GT(number(*db,
                  "SELECT count(*) FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
                  " INNER JOIN Currency C ON C.GainLossExchangeGLAccntID = D.GLAccountID"
                  " WHERE J.Source = '销售' AND J.ARInvoiceID IS NOT NULL"),
        0)
        << "no voucher of a foreign invoice with its difference line";

    // Every printed invoice posted, once, and no other.
    EXPECT_EQ(text(*db, "SELECT ARInvoiceID FROM ARInv WHERE (Printed = 1) <> (Posted = 1)"), "");
    EXPECT_EQ(text(*db,
                  "SELECT I.ARInvoiceID FROM ARInv I WHERE I.Posted = 1 AND (SELECT"
                  " count(*) FROM JV J WHERE J.ARInvoiceID = I.ARInvoiceID"
                  " AND J.Source = '销售') <> 1"),
        "");
    // Every voucher balances and is posted.
    EXPECT_EQ(text(*db, "SELECT JVID FROM JVDet GROUP BY JVID HAVING sum(GLAmount) <> 0"), "");
    EXPECT_EQ(number(*db, "SELECT count(*) FROM JV WHERE Posted = 0"), 0);
    // Each customer's balance is the sum of its posted invoices less what its posted receipts
    // settled; each invoice owes its amount less what was paid, discounted and written off.
    EXPECT_EQ(text(*db,
                  "SELECT C.CustomerID FROM Customer C WHERE coalesce((SELECT Balance FROM"
                  " CBalance B WHERE B.CustomerID = C.CustomerID), 0) <> (SELECT"
                  " coalesce(sum(InvoiceAmount), 0) FROM ARInv I"
                  " WHERE I.CustomerID = C.CustomerID AND I.Posted = 1) - (SELECT"
                  " coalesce(sum(coalesce(A.PaymentAmount, 0) + coalesce(A.DiscTakenAmount, 0)"
                  " + coalesce(A.WriteOffAmount, 0)), 0) FROM ARInvPmt A INNER JOIN ARPmt P"
                  " ON P.PaymentID = A.PaymentID WHERE P.Posted = 1"
                  " AND P.CustomerID = C.CustomerID)"),
        "");
    EXPECT_EQ(text(*db,
                  "SELECT ARInvoiceID FROM ARInv WHERE Posted = 1 AND Owing <> InvoiceAmount"
                  " - coalesce(PaidAmount, 0) - coalesce(DiscTakenAmount, 0)"
                  " - coalesce(WriteOffAmount, 0)"),
        "");
    // Every receipt posted, with one voucher; discounts and write-offs among them.
    EXPECT_TRUE(output.contains(
        QRegularExpression(QStringLiteral("receipts +[1-9]\\d* \\(\\d+ ms\\), 0 refused"))))
        << output.toStdString();
    EXPECT_EQ(number(*db, "SELECT count(*) FROM ARPmt WHERE Posted = 0 OR Posted IS NULL"), 0);
    EXPECT_EQ(text(*db,
                  "SELECT P.PaymentID FROM ARPmt P WHERE (SELECT count(*) FROM JV J"
                  " WHERE J.PaymentID = P.PaymentID AND J.TransType = '收款'"
                  " AND J.CustomerID = P.CustomerID) <> 1"),
        "");
    EXPECT_GT(number(*db, "SELECT count(*) FROM ARInvPmt WHERE DiscTakenAmount <> 0"), 0);
    EXPECT_GT(number(*db, "SELECT count(*) FROM ARInvPmt WHERE WriteOffAmount <> 0"), 0);
    EXPECT_GT(number(*db, "SELECT count(*) FROM ARPmt WHERE Reconciled = 1"), 0);
    // The generated receipts settle at most what their invoices owe.
    EXPECT_EQ(number(*db, "SELECT count(*) FROM ARInv WHERE Owing < 0"), 0);
    EXPECT_EQ(number(*db,
                  "SELECT count(*) FROM ARInvPmt A INNER JOIN ARInv I"
                  " ON I.ARInvoiceID = A.ARInvoiceID WHERE A.PaymentAmount > I.InvoiceAmount"),
        0);
    // Stock on hand is the signed sum of the movements, every kind of sale among them.
    EXPECT_GT(number(*db, "SELECT count(*) FROM IHist WHERE TransType = '销售'"), 0);
    EXPECT_EQ(
        text(*db,
            "SELECT B.ItemID FROM IBalance B WHERE abs(B.QtyOnHand - (SELECT"
            " coalesce(sum(CASE WHEN H.TransType IN ('销售', '现款销售', '零售', 'POS', '进退货')"
            " THEN -H.Quantity ELSE H.Quantity END), 0) FROM IHist H"
            " WHERE H.ItemID = B.ItemID AND H.WarehouseID = B.WarehouseID)) > 1e-6"),
        "");

    // GLActual holds the sums of GLHist, account by account and period by period.
    std::map<std::tuple<qint64, int, int>, qint64> history, actual;
    {
        store::Statement st = db->prepare(
            "SELECT GLAccountID, GLYear, GLPeriod, sum(Amount) FROM GLHist GROUP BY 1, 2, 3");
        while (st.step()) {
            if (const qint64 sum = st.column(3).toLongLong(); sum != 0)
                history[{ st.columnInt64(0), st.column(1).toInt(), st.column(2).toInt() }] = sum;
        }
    }
    {
        store::Statement st = db->prepare(
            "SELECT GLAccountID, GLYear, Amount1, Amount2, Amount3, Amount4, Amount5, Amount6,"
            " Amount7, Amount8, Amount9, Amount10, Amount11, Amount12 FROM GLActual");
        while (st.step()) {
            for (int p = 1; p <= 12; ++p) {
                if (const qint64 a = st.column(1 + p).toLongLong(); a != 0)
                    actual[{ st.columnInt64(0), st.column(1).toInt(), p }] += a;
            }
        }
    }
    EXPECT_FALSE(history.empty());
    EXPECT_EQ(actual, history);
}

} // namespace
