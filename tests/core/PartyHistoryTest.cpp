// The party history report's own words: a party family's column heads and page word, and the
// payments a family marks void left out, on tables of the customer family with its Posted flag
// standing in for a void mark.
#include "core/PartyHistory.h"
#include "report/Page.h"
#include "support/CompanyFixture.h"
#include "support/PagesAsText.h"

#include <QDateTime>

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

// Only the parties with a line in the month print, in name order without regard to case (letters
// beyond ASCII too), the key breaking a tie; each party's documents come before its payments,
// each in number order; a line whose party is gone, a line of another month and a party outside
// the chosen currency print nothing and count nothing.
TEST_F(PartyHistoryWords, PartiesWithLinesInCaseBlindNameOrder)
{
    db()->exec("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID) VALUES"
               " (1, 'K1', 'Émile', 1), (2, 'K2', 'éclair', 1), (3, 'K3', 'bob', 1),"
               " (4, 'K4', 'BOB', 1), (5, 'K5', 'Aaron', 2), (6, 'K6', 'idle', 1)");
    db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, GLYear, GLPeriod,"
               " InvoiceDate, InvoiceAmount) VALUES"
               " (1, 'S2', 4, 2031, 3, '2031-03-02', 20000), (2, 'S1', 4, 2031, 3, '2031-03-01',"
               " 10000), (3, 'S3', 1, 2031, 3, '2031-03-03', 30000), (4, 'S4', 5, 2031, 3,"
               " '2031-03-04', 40000), (5, 'S5', 9, 2031, 3, '2031-03-05', 50000), (6, 'S6', 6,"
               " 2031, 4, '2031-04-01', 60000)");
    db()->exec("INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, GLYear, GLPeriod, PaymentDate,"
               " ChequeAmount) VALUES (1, 'R2', 4, 2031, 3, '2031-03-09', 1000), (2, 'R1', 4,"
               " 2031, 3, '2031-03-08', 2000), (3, 'R3', 2, 2031, 3, '2031-03-07', 3000), (4,"
               " 'R4', 3, 2031, 3, '2031-03-06', 4000), (5, 'R5', 9, 2031, 3, '2031-03-05', 5000)");
    core::PartyHistoryChoice choice;
    choice.period = 3;
    choice.year = 2031;

    const struct
    {
        std::optional<qint64> currency;
        QStringList parties;
        QStringList numbers;
        const char *documents;
        const char *payments;
    } cases[] = {
        { std::nullopt, { "Aaron", "bob", "BOB", "éclair", "Émile" },
            { "S4", "R4", "S1", "S2", "R1", "R2", "R3", "S3" }, "4 单据   10.00",
            "4 收款结帐   1.00" },
        { 1, { "bob", "BOB", "éclair", "Émile" }, { "R4", "S1", "S2", "R1", "R2", "R3", "S3" },
            "3 单据   6.00", "4 收款结帐   1.00" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parties.join(QLatin1Char(' ')).toStdString());
        core::PartyHistoryChoice chosen = choice;
        chosen.currencyId = c.currency;
        core::PartyHistoryReport rpt(db(), core::customerHistoryTables(), chosen);
        const report::PreparedReport &pages = rpt.prepare();
        EXPECT_EQ(named(pages, QStringLiteral("PartyName")), c.parties);
        QStringList numbers;
        const QStringList documents = named(pages, QStringLiteral("DocumentNo"));
        const QStringList payments = named(pages, QStringLiteral("PaymentNo"));
        ASSERT_EQ(documents.size(), payments.size());
        for (int i = 0; i < documents.size(); ++i)
            numbers << documents[i] + payments[i];
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(named(pages, QStringLiteral("lblDocuments")),
            QStringList { QString::fromUtf8(c.documents) });
        EXPECT_EQ(named(pages, QStringLiteral("lblPayments")),
            QStringList { QString::fromUtf8(c.payments) });
        EXPECT_EQ(rpt.documentCount() + rpt.paymentCount(), c.numbers.size());
    }
}

// A month of several pages: forty customers, most with invoices and payments (some of no
// amount, some negative), one with payments only, laid out item by item as kept; laid out
// lazily, the same pages.
TEST_F(PartyHistoryWords, PagesAsKept)
{
    for (int c = 0; c < 40; ++c) {
        db()->exec("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID)"
                   " VALUES (?, ?, ?, 1)",
            { c, QStringLiteral("K%1").arg(c, 3, 10, QLatin1Char('0')),
                QStringLiteral("客户%1 %2")
                    .arg((c * 17) % 40)
                    .arg(QString(c % 5, QChar(0x540d))) });
        for (int n = 0; n < (c == 7 ? 0 : c % 9); ++n) {
            const int id = c * 100 + n;
            db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, GLYear, GLPeriod,"
                       " InvoiceDate, InvoiceAmount) VALUES (?, ?, ?, 2031, 5, ?, ?)",
                { id, QStringLiteral("S%1").arg(id, 5, 10, QLatin1Char('0')), c,
                    QStringLiteral("2031-05-%1").arg(1 + (c + n) % 28, 2, 10, QLatin1Char('0')),
                    n == 3 ? 0 : (n % 4 == 1 ? -1 : 1) * (c * 123457 + n * 1001) });
        }
        for (int n = 0; n < c % 4; ++n) {
            const int id = c * 100 + n;
            db()->exec("INSERT INTO ARPmt (PaymentID, ChequeNo, CustomerID, GLYear, GLPeriod,"
                       " PaymentDate, ChequeAmount) VALUES (?, ?, ?, 2031, 5, ?, ?)",
                { id, QStringLiteral("R%1").arg(id, 5, 10, QLatin1Char('0')), c,
                    QStringLiteral("2031-05-%1").arg(2 + (c * n) % 27, 2, 10, QLatin1Char('0')),
                    c * 9901 + n });
        }
    }
    core::PartyHistoryChoice choice;
    choice.period = 5;
    choice.year = 2031;
    const QDateTime printed(QDate(2031, 6, 2), QTime(9, 30, 5));
    core::PartyHistoryReport rpt(db(), core::customerHistoryTables(), choice);
    rpt.setPrintTime(printed);
    ASSERT_GT(rpt.prepare().pageCount(), 3);
    testsupport::expectPagesAsKept(*rpt.pages(), QStringLiteral("core/party-history.pages"));

    auto lazy
        = std::make_shared<core::PartyHistoryReport>(db(), core::customerHistoryTables(), choice);
    lazy->setPrintTime(printed);
    const auto lazyPages = report::Report::prepareLazily(lazy);
    lazyPages->finish();
    EXPECT_EQ(testsupport::pagesAsText(*lazyPages), testsupport::pagesAsText(*rpt.pages()));
}

} // namespace
