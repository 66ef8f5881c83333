// A company made by make_company --generate N --post: the printed cash sales are posted with the
// invoices, and every cash-sale voucher balances and reaches the ledger.
#include "store/Database.h"
#include "support/CompanyFixture.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace cashsalegeneratedtest {

// Joins the first column of the rows with spaces. The checks below select offending keys, so a
// failure prints which ones, and no rows give an empty text.
QString cashText(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    QStringList rows;
    while (st.step())
        rows.append(st.column(0).toString());
    return rows.join(u' ');
}

// Returns -1 when the query yields no row, which fails the checks for 0 as well as those for a
// larger number.
qint64 cashNumber(store::Database &db, const QString &sql)
{
    store::Statement st = db.prepare(sql);
    return st.step() ? st.column(0).toLongLong() : -1;
}

TEST(GeneratedCashSales, PostedCashSalesBalanceAndReachTheLedger)
{
    SKIP_ON_SERVER("make_company makes its company in a directory of its own here");
    testsupport::TempDir dir;
    QProcess make;
    make.start(QStringLiteral(VELMORA_MAKE_COMPANY),
        { dir.path(), QStringLiteral("--generate"), QStringLiteral("200"),
            QStringLiteral("--post") });
    // Two minutes replace Qt's default of 30 seconds. The result is also false when the program
    // could not be started, so the exit code is read only after a real finish.
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const QString output = QString::fromUtf8(make.readAllStandardOutput());
    // The leading [1-9] demands at least one cash sale: "cash sales  12 (34 ms), 0 refused"
    // matches, while a count of 0 does not.
    EXPECT_TRUE(output.contains(
        QRegularExpression(QStringLiteral("cash sales +[1-9]\\d* \\(\\d+ ms\\), 0 refused"))))
        << output.toStdString();

    // The database is opened only after the generating process has ended, so its work is complete.
    store::DatabasePtr db = store::Database::open(dir.path());
    // Discounted both ways, in both currencies, and numbered by the counter.
    EXPECT_GT(cashNumber(*db,
                  "SELECT count(*) FROM ARInvPAY WHERE DiscPCDaZhe IS NOT NULL"
                  " AND DiscAmountDaZhe % 10000 <> 0"),
        0);
    // More than one currency among the buyers shows that the generated sales are not all in a
    // single currency.
    EXPECT_GT(cashNumber(*db,
                  "SELECT count(DISTINCT C.CurrencyID) FROM ARInvPAY I"
                  " INNER JOIN Customer C ON C.CustomerID = I.CustomerID"),
        1);
    // A counter beyond 10001 shows that invoice numbers were drawn from it.
    EXPECT_GT(cashNumber(*db, "SELECT NextInvoiceNo FROM ARInvCtlPAY"), 10001);
    // Compares two truth values, so it finds a printed sale left unposted as well as an unprinted
    // one that was posted: Printed 1 with Posted 0 gives 1 <> 0.
    EXPECT_EQ(
        cashText(*db, "SELECT ARInvoicePAYID FROM ARInvPAY WHERE (Printed = 1) <> (Posted = 1)"),
        "");
    // One voucher each, balanced, posted into the ledger, with a discount line where due.
    EXPECT_EQ(cashText(*db,
                  "SELECT I.ARInvoicePAYID FROM ARInvPAY I WHERE I.Posted = 1 AND (SELECT"
                  " count(*) FROM JV J WHERE J.ARInvoicePAYID = I.ARInvoicePAYID) <> 1"),
        "");
    // Limited to vouchers that carry a cash sale, so a fault in another kind of voucher does not
    // show here.
    EXPECT_EQ(
        cashText(*db,
            "SELECT D.JVID FROM JVDet D INNER JOIN JV J ON J.JVID = D.JVID"
            " WHERE J.ARInvoicePAYID IS NOT NULL GROUP BY D.JVID HAVING sum(D.GLAmount) <> 0"),
        "");
    // No cash-sale voucher may still be waiting for the ledger.
    EXPECT_EQ(cashNumber(*db,
                  "SELECT count(*) FROM JV WHERE ARInvoicePAYID IS NOT NULL"
                  " AND Posted = 0"),
        0);
    // Ledger history is matched to vouchers by year, period and number together. One match is
    // enough here; the amounts are not compared.
    EXPECT_GT(cashNumber(*db,
                  "SELECT count(*) FROM GLHist H INNER JOIN JV J"
                  " ON J.GLYear = H.GLYear AND J.GLPeriod = H.GLPeriod"
                  " AND J.JVNumber = H.JVNumber WHERE J.ARInvoicePAYID IS NOT NULL"),
        0);
    // At least one cash sale must have moved stock under its own movement type.
    EXPECT_GT(cashNumber(*db, "SELECT count(*) FROM IHist WHERE TransType = '现款销售'"), 0);
}

} // namespace cashsalegeneratedtest
