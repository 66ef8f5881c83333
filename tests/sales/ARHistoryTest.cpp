// The receivables history: the party history's customer instance over invoices and receipts of
// one month.
#include "SalesAnalysisFixture.h"

#include "sales/ARReports.h"

#include <gtest/gtest.h>

using namespace salestest;

namespace {

// A line is an invoice or a receipt: the other's number prints empty.
QStringList filled(QStringList list)
{
    // A null QString compares equal to an empty one, so this takes out both kinds of blank and
    // leaves the printed numbers in their order.
    list.removeAll(QString());
    return list;
}

TEST(PartyHistoryTexts, CountsAndPeriod)
{
    // The month is padded to two digits: 9 becomes 09, while 10 stays as it is.
    EXPECT_EQ(core::partyHistoryPeriodText(9, 2031), QStringLiteral("月份: 09/2031"));
    EXPECT_EQ(core::partyHistoryPeriodText(10, 2031), QStringLiteral("月份: 10/2031"));
    // With a count of 0 and a default Money the text ends after the label, without the three
    // spaces or a 0.00.
    EXPECT_EQ(
        core::partyHistoryCountText(0, QStringLiteral(" 单据"), Money()), QStringLiteral("0 单据"));
    // A negative amount prints in parentheses instead of with a minus sign, with a thousands
    // separator and two decimals.
    EXPECT_EQ(core::partyHistoryCountText(2, QStringLiteral(" 单据"), Money::fromInt(-1234)),
        QStringLiteral("2 单据   (1,234.00)"));
    EXPECT_EQ(core::partyHistoryCountText(1, QStringLiteral(" 收款结帐"), Money::fromInt(5)),
        QStringLiteral("1 收款结帐   5.00"));
}

class ARHistoryData : public SalesAnalysisFixture
{
protected:
    void SetUp() override
    {
        SalesAnalysisFixture::SetUp();
        db()->exec("UPDATE Customer SET CurrencyID = 2 WHERE CustomerID = 3");
        // The names tell the sort orders apart. Ignoring case, abc comes before ABD; by character
        // code, or by CustomerID, ABD would come first.
        db()->exec("UPDATE Customer SET CustomerName = 'abc' WHERE CustomerID = 2");
        db()->exec("UPDATE Customer SET CustomerName = 'ABD' WHERE CustomerID = 1");
        // These amounts are in hundredths: 12000 and 3000 are 120.00 and 30.00. ChequeAmount below
        // is in ten-thousandths, so 500000 is 50.00.
        addPosted(1, QStringLiteral("S1"), 1, 9, 1, {}, {}, 12000);
        addPosted(2, QStringLiteral("S2"), 1, 9, 1, {}, {}, 3000);
        // An invoice of period 8, which must stay out of the month 9 report: its 999.00 would show
        // at once in the total.
        addPosted(3, QStringLiteral("S3"), 2, 8, 1, {}, {}, 99900);
        // Customer 2 has only a receipt in month 9; customer 3 only a receipt of month 10.
        db()->exec("INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, GLYear, GLPeriod,"
                   " PaymentDate, ChequeAmount) VALUES (1, 'R1', 2, 2031, 9, '2031-09-03', 500000),"
                   " (2, 'R2', 3, 2031, 10, '2031-10-03', 100000)");
    }
};

TEST_F(ARHistoryData, CustomersWithLinesOfTheMonthInNameOrder)
{
    core::PartyHistoryChoice month9;
    month9.period = 9;
    month9.year = 2031;
    sales::TrptARHistory rpt(db(), month9);
    const report::PreparedReport &pages = rpt.prepare();
    EXPECT_EQ(texts(pages, QStringLiteral("PartyName")), (QStringList { "abc", "ABD" }));
    EXPECT_EQ(filled(texts(pages, QStringLiteral("PaymentNo"))), QStringList { "R1" });
    EXPECT_EQ(filled(texts(pages, QStringLiteral("DocumentNo"))), (QStringList { "S1", "S2" }));
    // S1 and S2 together: 120.00 + 30.00.
    EXPECT_EQ(texts(pages, QStringLiteral("lblDocuments")), QStringList { "2 单据   150.00" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblPayments")), QStringList { "1 收款结帐   50.00" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblPeriod")), QStringList { "月份: 09/2031" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblTitle")), QStringList { "历史记录" });

    // Customer 3 by its currency: a receipt only, no invoice.
    core::PartyHistoryChoice month10 = month9;
    month10.period = 10;
    // SetUp gave currency 2 to customer 3, so this choice selects by currency without naming a
    // customer.
    month10.currencyId = 2;
    month10.currencyName = QStringLiteral("美元");
    sales::TrptARHistory byCurrency(db(), month10);
    const report::PreparedReport &p10 = byCurrency.prepare();
    EXPECT_EQ(texts(p10, QStringLiteral("PartyName")), QStringList { "客户K3" });
    EXPECT_EQ(texts(p10, QStringLiteral("lblDocuments")), QStringList { "0 单据" });
    EXPECT_EQ(texts(p10, QStringLiteral("lblPayments")), QStringList { "1 收款结帐   10.00" });
    EXPECT_EQ(texts(p10, QStringLiteral("lblSelection")), QStringList { "     货币: 美元" });
    EXPECT_EQ(texts(p10, QStringLiteral("lblPeriod")), QStringList { "月份: 10/2031" });

    // A chosen customer without lines in the month: nothing but the counts.
    core::PartyHistoryChoice one = month9;
    // Customer 3's one receipt belongs to month 10, so month 9 finds nothing: no name prints, yet
    // the count label and the selection text still do.
    one.partyId = 3;
    one.partyName = QStringLiteral("客户K3");
    sales::TrptARHistory none(db(), one);
    const report::PreparedReport &p0 = none.prepare();
    EXPECT_EQ(texts(p0, QStringLiteral("PartyName")), QStringList());
    EXPECT_EQ(texts(p0, QStringLiteral("lblPayments")), QStringList { "0 收款结帐" });
    EXPECT_EQ(texts(p0, QStringLiteral("lblSelection")), QStringList { "     客户: 客户K3" });
}

} // namespace
