// The party history report's own words: a party family's column heads and page word, and the
// payments a family marks void left out, on tables of the customer family with its Posted flag
// standing in for a void mark.
#include "core/PartyHistory.h"
#include "report/Page.h"
#include "support/CompanyFixture.h"

#include <gtest/gtest.h>

namespace {

class PartyHistoryWords : public testsupport::CompanyFixture
{
protected:
    QStringList named(const report::PreparedReport &pages, const QString &name) const
    {
        QStringList out;
        for (int p = 0; p < pages.pageCount(); ++p) {
            for (const report::TextItem &item : pages.page(p).texts) {
                if (item.name == name)
                    out << item.text;
            }
        }
        return out;
    }
};

TEST_F(PartyHistoryWords, CaptionsPageWordAndVoidPayments)
{
    db()->exec("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID)"
               " VALUES (0, 'K0', '零号', 1)");
    db()->exec("INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, GLYear, GLPeriod, PaymentDate,"
               " ChequeAmount, Posted) VALUES (1, 'R1', 0, 2031, 2, '2031-02-03', 10000, 0),"
               " (2, 'R2', 0, 2031, 2, '2031-02-04', 20000, 1)");
    core::PartyHistoryChoice choice;
    choice.period = 2;
    choice.year = 2031;

    core::PartyHistoryTables tables = core::customerHistoryTables();
    tables.nameCaption = QStringLiteral("甲名");
    tables.documentNoCaption = QStringLiteral("甲号");
    tables.amountCaption = QStringLiteral("甲额");
    tables.pageCaption = QStringLiteral("页数");
    tables.paymentVoid = QStringLiteral("Posted");
    core::PartyHistoryReport marked(db(), tables, choice);
    const report::PreparedReport &pages = marked.prepare();
    EXPECT_EQ(named(pages, QStringLiteral("lblPartyName")), QStringList { "甲名" });
    EXPECT_EQ(named(pages, QStringLiteral("lblDocumentNo")), QStringList { "甲号" });
    EXPECT_EQ(named(pages, QStringLiteral("lblAmount")), QStringList { "甲额" });
    EXPECT_EQ(named(pages, QStringLiteral("lblPage")), QStringList { "页数 1" });
    // Customer key 0 is a customer; the payment its family marks is not listed.
    EXPECT_EQ(named(pages, QStringLiteral("PartyName")), QStringList { "零号" });
    EXPECT_EQ(named(pages, QStringLiteral("lblPayments")), QStringList { "1 收款结帐   1.00" });

    // The family's defaults: the customer words, every payment.
    core::PartyHistoryReport plain(db(), core::customerHistoryTables(), choice);
    const report::PreparedReport &all = plain.prepare();
    EXPECT_EQ(named(all, QStringLiteral("lblPartyName")), QStringList { "名称" });
    EXPECT_EQ(named(all, QStringLiteral("lblPage")), QStringList { "页 1" });
    EXPECT_EQ(named(all, QStringLiteral("lblPayments")), QStringList { "2 收款结帐   3.00" });
}

} // namespace
