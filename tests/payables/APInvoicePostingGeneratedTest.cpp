// A company made by make_company --generate N --post: the payable invoices are posted through
// the invoice posting before the cheques and the vouchers, and the books agree afterwards.
#include "store/Database.h"
#include "support/CompanyFixture.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString apText(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    QStringList rows;
    while (st.step())
        rows.append(st.column(0).toString());
    return rows.join(u' ');
}

qint64 apNumber(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    return st.step() ? st.column(0).toLongLong() : -1;
}

TEST(GeneratedPayableInvoices, PostedBeforeTheVouchersLeaveTheBooksAgreeing)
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
        QRegularExpression(QStringLiteral("ap invoices *[1-9]\\d* \\(\\d+ ms\\), 0 refused"))))
        << output.toStdString();

    store::DatabasePtr db = store::Database::open(dir.path());
    // What was generated: credits, foreign invoices with their difference lines, several lines.
    EXPECT_GT(apNumber(*db, "SELECT count(*) FROM APInv WHERE InvoiceAmount < 0"), 0);
    EXPECT_GT(apNumber(*db,
                  "SELECT count(*) FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
                  " INNER JOIN Currency C ON C.GainLossExchangeGLAccntID = D.GLAccountID"
                  " WHERE J.Source = '应付' AND J.TransType = '票据'"),
        0)
        << "no voucher of a foreign invoice with its difference line";
    EXPECT_GT(apNumber(*db,
                  "SELECT max(n) FROM (SELECT count(*) AS n FROM APInvDet"
                  " GROUP BY APInvoiceID) AS c"),
        1);
    // Every invoice's lines add up to its amount; every invoice posted, with one voucher.
    EXPECT_EQ(apText(*db,
                  "SELECT I.APInvoiceID FROM APInv I WHERE I.InvoiceAmount <> (SELECT"
                  " coalesce(sum(D.GLAmount), 0) FROM APInvDet D WHERE D.APInvoiceID ="
                  " I.APInvoiceID)"),
        "");
    EXPECT_EQ(apText(*db,
                  "SELECT I.APInvoiceID FROM APInv I WHERE I.Posted <> 1 OR (SELECT count(*)"
                  " FROM JV J WHERE J.APInvoiceID = I.APInvoiceID AND J.TransType = '票据') <> 1"),
        "");
    // Every payables voucher balances.
    EXPECT_EQ(apText(*db,
                  "SELECT D.JVID FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
                  " WHERE J.Source = '应付' GROUP BY D.JVID HAVING sum(D.GLAmount) <> 0"),
        "");
    // Each vendor's balance is what its posted invoices still owe.
    EXPECT_EQ(apText(*db,
                  "SELECT V.VendorID FROM Vendor V WHERE coalesce((SELECT Balance FROM VBalance B"
                  " WHERE B.VendorID = V.VendorID), 0) <> (SELECT coalesce(sum(I.Owing), 0)"
                  " FROM APInv I WHERE I.VendorID = V.VendorID AND I.Posted = 1)"),
        "");
}

} // namespace
