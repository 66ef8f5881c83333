// The customer statements: the minimum boxes' readings, the query, the customer test and the
// prepared statements.
#include "SalesFixture.h"

#include "report/Format.h"
#include "report/Page.h"
#include "sales/ARStatements.h"
#include "sales/ARStatementsReport.h"
#include "support/PagesAsText.h"

#include <gtest/gtest.h>

using namespace salestest;

namespace {

// Checks the text readers without a form. A text has three possible outcomes: a value, a value of
// 0 put in for something unreadable, or a refusal with no value.
TEST(ARStatementReaders, MinimumOwingAndDays)
{
    const struct
    {
        const char *text;
        // In ten-thousandths: 249.99 is 2499900. The limit of 100,000.00 is 1000000000 and still
        // allowed; 100000.0001, one unit more, is refused.
        qint64 raw; // -1: refused
        // Tells a 0 put in for an unreadable or empty text from a 0 that was typed.
        bool zeroed;
    } owing[] = {
        { "abc", 0, true },
        { "", 0, true },
        { "-5", -1, false },
        { "-0.01", -1, false },
        { "100001", -1, false },
        { "100000.0001", -1, false },
        { "100000", 1000000000, false },
        { "0", 0, false },
        { "249.99", 2499900, false },
        { "1,234.5", 12345000, false },
        { "12.34567", 123457, false }, // four decimals
        { "1e3", 10000000, false },
    };
    for (const auto &c : owing) {
        const sales::MinOwingReading r = sales::readMinOwingText(QString::fromLatin1(c.text));
        // A refusal leaves value empty, which is turned into -1 here. No accepted amount can be
        // negative, so the two cannot be confused.
        EXPECT_EQ(r.value ? r.value->raw() : -1, c.raw) << c.text;
        EXPECT_EQ(r.zeroed, c.zeroed) << c.text;
        // The words of the refusal come with a refused amount only; a zeroed text passes without
        // any.
        EXPECT_EQ(r.refusal, c.raw < 0 ? sales::minOwingRefusal() : QString()) << c.text;
    }
    EXPECT_EQ(sales::minOwingRefusal(), QStringLiteral("最小未付金额必须在 0 和 100,000.00"));

    // The same outcomes for whole days. 1.5 is not a whole number and is zeroed like letters,
    // blanks around a number are ignored, and 0 and 100 are the last values allowed.
    const struct
    {
        const char *text;
        int days; // -1: refused
        bool zeroed;
    } days[] = {
        { "abc", 0, true },
        { "1.5", 0, true },
        { "-1", -1, false },
        { "101", -1, false },
        { "100", 100, false },
        { "0", 0, false },
        { " 45 ", 45, false },
    };
    for (const auto &c : days) {
        const sales::MinDaysReading r = sales::readMinDaysText(QString::fromLatin1(c.text));
        // As with the amounts, -1 stands for no value.
        EXPECT_EQ(r.value.value_or(-1), c.days) << c.text;
        EXPECT_EQ(r.zeroed, c.zeroed) << c.text;
        EXPECT_EQ(r.refusal, c.days < 0 ? sales::minDaysRefusal() : QString()) << c.text;
    }
    EXPECT_EQ(sales::minDaysRefusal(), QStringLiteral("最小天数必须在 0 和 100 之间"));
}

// Gives the customer test a total and an oldest date directly, without a database, just below, at
// and just above each minimum.
TEST(ARStatementCustomerTest, MinimumOwingAndDaysAtAndAroundTheBounds)
{
    // Counted to this day, 1 May is 45 days old (30 + 15) and 2 May is 44, so these two dates lie
    // on either side of the minimum.
    const QDate asOf(2031, 6, 15);
    const struct
    {
        const char *name;
        // A minimum of 0 asks for nothing; when both minimums are set, both must be met.
        qint64 minOwingCents;
        int minDays;
        // May be negative: a credit of 5.00 stays below even the smallest minimum of 0.01.
        qint64 totalCents;
        QDate oldest;
        bool shown;
    } cases[] = {
        { "owing below", 25000, 0, 24999, QDate(2031, 6, 1), false },
        { "owing at", 25000, 0, 25000, QDate(2031, 6, 1), true },
        { "owing above", 25000, 0, 25001, QDate(2031, 6, 1), true },
        { "days at", 0, 45, 100, QDate(2031, 5, 1), true },
        { "days below", 0, 45, 100, QDate(2031, 5, 2), false },
        { "days above", 0, 45, 100, QDate(2031, 4, 30), true },
        { "both met", 25000, 45, 25000, QDate(2031, 5, 1), true },
        { "days not met", 25000, 45, 25000, QDate(2031, 5, 2), false },
        { "owing not met", 25000, 45, 24999, QDate(2031, 5, 1), false },
        { "a credit", 1, 0, -500, QDate(2031, 5, 1), false },
    };
    for (const auto &c : cases) {
        sales::StatementChoice choice;
        choice.asOf = asOf;
        // Cents to ten-thousandths: 25000 becomes 2500000, which is 250.00.
        choice.minOwing = Money::fromRaw(c.minOwingCents * 100);
        choice.minDays = c.minDays;
        const sales::CustomerOwing owing { Money::fromRaw(c.totalCents * 100), c.oldest };
        EXPECT_EQ(sales::statementShown(choice, &owing), c.shown) << c.name;
    }
    // Without minimums every customer is shown and nothing needs the summary.
    sales::StatementChoice none;
    none.asOf = asOf;
    // With both minimums at 0 the summary need not be read at all, which is why statementShown
    // accepts a null owing in that case.
    EXPECT_FALSE(sales::statementTestNeeded(none));
    EXPECT_TRUE(sales::statementShown(none, nullptr));
}

// Compares the query as text, so the order of the conditions counts: statement flag, currency,
// customer.
TEST(ARStatementQuery, ClausesOfTheChoice)
{
    const QString select = QStringLiteral(
        "SELECT I.*, C.CustomerNo, C.CustomerName, C.AddressLine1, C.AddressLine2, C.City, "
        "C.StateProv, C.ZipCode, C.Country, C.CurrencyID, C.PrintStatement, C.CustomerMessage "
        "FROM ARInv I INNER JOIN Customer C ON I.CustomerID = C.CustomerID WHERE I.Owing <> 0");
    const struct
    {
        // An empty optional means no restriction, while 0 is a key like any other: customer 0
        // still gets its condition.
        std::optional<qint64> currency, customer;
        // A chosen customer drops the condition on PrintStatement; a chosen currency keeps it.
        const char *appended;
    } cases[] = {
        { {}, {}, " AND (PrintStatement = True)" },
        { 2, {}, " AND (PrintStatement = True) AND (CurrencyID = 2)" },
        { {}, 0, " AND (I.CustomerID = 0)" },
        { 2, 13, " AND (CurrencyID = 2) AND (I.CustomerID = 13)" },
    };
    for (const auto &c : cases) {
        sales::StatementChoice choice;
        choice.currencyId = c.currency;
        choice.customerId = c.customer;
        const QStringList lines = sales::statementQueryLines(choice);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], select + QString::fromLatin1(c.appended));
        // The number after the name keeps two customers of the same name apart, so the invoices of
        // each stay together.
        EXPECT_EQ(lines[1],
            QStringLiteral("ORDER BY C.CustomerName, C.CustomerNo, I.InvoiceDate, I.InvoiceNo"));
    }
}

// Checks how the address lines are put together when parts are missing, so that no separator and
// no blank line is left in the middle.
TEST(ARStatementAddress, TheCityLineMovesUpWithoutASecondLine)
{
    // The comma belongs to the province and the five blanks to the postal code; a missing part
    // takes its separator with it.
    EXPECT_EQ(sales::statementCityLine(
                  QStringLiteral("杭州"), QStringLiteral("浙江"), QStringLiteral("310000")),
        QStringLiteral("杭州, 浙江     310000"));
    EXPECT_EQ(sales::statementCityLine(QStringLiteral("杭州"), QString(), QString()),
        QStringLiteral("杭州"));
    const sales::StatementAddress two = sales::statementAddress(QStringLiteral("二楼"),
        QStringLiteral("杭州"), QString(), QStringLiteral("310000"), QStringLiteral("中国"));
    EXPECT_EQ(two.line2, QStringLiteral("二楼"));
    EXPECT_EQ(two.line3, QStringLiteral("杭州     310000"));
    EXPECT_EQ(two.line4, QStringLiteral("中国"));
    const sales::StatementAddress one = sales::statementAddress(QString(), QStringLiteral("杭州"),
        QStringLiteral("浙江"), QString(), QStringLiteral("中国"));
    EXPECT_EQ(one.line2, QStringLiteral("杭州, 浙江"));
    EXPECT_EQ(one.line3, QStringLiteral("中国"));
    EXPECT_EQ(one.line4, QString());
}

// Customers A1 to A4 in name order; A2 pays in 美元 and has its statements switched off.
class ARStatementsData : public SalesFixture
{
protected:
    // Gives all customers the same address and settings first; the two updates after the loop then
    // make the exceptions.
    void SetUp() override
    {
        SalesFixture::SetUp();
        db()->exec("INSERT INTO Company (CompanyName, AddressLine1, AddressLine2, AddressLine3)"
                   " VALUES ('维尔莫拉公司', '中山路1号', '杭州', '310000')");
        db()->exec("INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID,"
                   " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID) VALUES"
                   " (1, '人民币', 0, 0, 0, 0), (2, '美元', 0, 0, 0, 0)");
        // The numbers run K1 to K4 and the names A1 to A4, so a text on the page shows which of
        // the two was printed.
        for (int n = 1; n <= 4; ++n) {
            addCustomer(n, QStringLiteral("K%1").arg(n));
            db()->exec("UPDATE Customer SET CustomerName = ?, PrintStatement = 1, City = '杭州',"
                       " ZipCode = '310000', Country = '中国', AddressLine1 = '一号路'"
                       " WHERE CustomerID = ?",
                { QStringLiteral("A%1").arg(n), n });
        }
        // Must follow the loop, which switches the statements on for every customer.
        db()->exec("UPDATE Customer SET CurrencyID = 2, PrintStatement = 0,"
                   " CustomerMessage = '请按时付款' WHERE CustomerID = 2");
        // Only A3 has a second address line and a province, so both forms of the address appear on
        // the pages.
        db()->exec("UPDATE Customer SET AddressLine2 = '二楼', StateProv = '浙江'"
                   " WHERE CustomerID = 3");
    }

    // An open invoice; `owingCents` 0 makes it paid.
    void addInvoice(qint64 id, qint64 customer, const QString &date, qint64 owingCents,
        const QString &description = {})
    {
        // The invoice amount is 10.00 above what is owed, so the two columns cannot be mistaken
        // for each other. Cents are multiplied by 100 to give ten-thousandths, and key 1 becomes
        // the number S0001.
        db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceDate,"
                   " InvoiceAmount, Owing, NetDays, Description, GLYear, GLPeriod, Posted)"
                   " VALUES (?, ?, ?, ?, ?, ?, 30, ?, 2031, 6, 1)",
            { id, QStringLiteral("S%1").arg(id, 4, 10, QLatin1Char('0')), customer, date,
                (owingCents + 1000) * 100, owingCents * 100, description });
    }

    // The choice with no minimum, currency or customer; tests add what they need to the copy.
    sales::StatementChoice asOf15June() const
    {
        sales::StatementChoice c;
        c.asOf = QDate(2031, 6, 15);
        return c;
    }

    // Texts named `name` page by page.
    static std::vector<QStringList> perPage(
        const report::PreparedReport &pages, const QString &name)
    {
        // One entry for each page, empty where the name does not occur, so an index into the
        // result is the page number counted from 0.
        std::vector<QStringList> out(size_t(pages.pageCount()));
        for (int p = 0; p < pages.pageCount(); ++p) {
            for (const report::TextItem &item : pages.page(p).texts) {
                if (item.name == name)
                    out[size_t(p)] << item.text;
            }
        }
        return out;
    }
    // Texts named `name` over all pages, in page order.
    static QStringList texts(const report::PreparedReport &pages, const QString &name)
    {
        // Joins the pages of perPage; which page a text came from is lost.
        QStringList out;
        for (const QStringList &page : perPage(pages, name))
            out << page;
        return out;
    }
};

// Compares the printed texts item by item, then narrows the choice to a customer and to a
// currency.
TEST_F(ARStatementsData, WhoGetsAStatementAndWhatItSays)
{
    addInvoice(1, 1, QStringLiteral("2031-05-01"), 10000, QStringLiteral("五月货款"));
    addInvoice(2, 1, QStringLiteral("2031-06-01"), 5000);
    addInvoice(3, 1, QStringLiteral("2031-06-02"), 0); // paid: not listed
    // A2 owes the most, yet gets no page while its statements are off. A4 has no invoice and gets
    // none either.
    addInvoice(4, 2, QStringLiteral("2031-04-01"), 70000);
    addInvoice(5, 3, QStringLiteral("2031-06-10"), 2500);

    sales::TrptARStatements all(db(), asOf15June());
    const report::PreparedReport &pages = all.prepare();
    // A2 has its statements off; one page a statement.
    EXPECT_EQ(texts(pages, QStringLiteral("CustomerName")), (QStringList { "A1", "A3" }));
    EXPECT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(
        texts(pages, QStringLiteral("InvoiceNo")), (QStringList { "S0001", "S0002", "S0005" }));
    EXPECT_EQ(texts(pages, QStringLiteral("Description")).first(), QStringLiteral("五月货款"));
    EXPECT_EQ(texts(pages, QStringLiteral("Owing")), (QStringList { "100.00", "50.00", "25.00" }));
    // The totals start again with each customer: 100.00 + 50.00 for A1, then 25.00 for A3.
    EXPECT_EQ(texts(pages, QStringLiteral("SumOwing")), (QStringList { "150.00", "25.00" }));
    EXPECT_EQ(texts(pages, QStringLiteral("CurrencyName")), (QStringList { "人民币", "人民币" }));
    EXPECT_EQ(texts(pages, QStringLiteral("lblTotal")), (QStringList { "合计:", "合计:" }));
    EXPECT_EQ(texts(pages, QStringLiteral("lblCompanyName")),
        (QStringList { "维尔莫拉公司", "维尔莫拉公司" }));
    EXPECT_EQ(texts(pages, QStringLiteral("lblCompanyAddress3")).first(), QStringLiteral("310000"));
    EXPECT_EQ(texts(pages, QStringLiteral("lblReport")).first(), QStringLiteral("报告"));
    EXPECT_EQ(texts(pages, QStringLiteral("lblCustomer")).first(), QStringLiteral("客户:"));
    // The column captions stand once on each page, and there are two pages.
    for (const char *caption :
        { "lblDescription", "lblInvoiceNo", "lblInvoiceDate", "lblInvoiceAmount", "lblOwing" })
        EXPECT_EQ(texts(pages, QString::fromLatin1(caption)).size(), 2) << caption;
    EXPECT_EQ(texts(pages, QStringLiteral("lblOwing")).first(), QStringLiteral("未付金额"));
    EXPECT_EQ(texts(pages, QStringLiteral("lblAsOfDate")).first(),
        report::displayText(QVariant(QDate(2031, 6, 15)), QStringLiteral("dd mmmm yyyy")));
    // The line before compares with the report's own formatter; this one and the next fix the day
    // and the year by themselves.
    EXPECT_TRUE(texts(pages, QStringLiteral("lblAsOfDate")).first().startsWith(u"15 "));
    EXPECT_TRUE(texts(pages, QStringLiteral("lblAsOfDate")).first().endsWith(u" 2031"));
    // Without a second line the city line and the country move up; with one, they follow it.
    EXPECT_EQ(
        texts(pages, QStringLiteral("AddressLine2P")), (QStringList { "杭州     310000", "二楼" }));
    EXPECT_EQ(texts(pages, QStringLiteral("AddressLine3P")),
        (QStringList { "中国", "杭州, 浙江     310000" }));
    // A1 has only three lines, so its fourth is printed empty; A3 fills all four.
    EXPECT_EQ(texts(pages, QStringLiteral("AddressLine4P")), (QStringList { "", "中国" }));

    // A chosen customer gets its statement although its statements are off, with its message.
    sales::StatementChoice a2 = asOf15June();
    // Choosing the customer takes the place of the statement flag, so A2 gets its statement here.
    a2.customerId = 2;
    sales::TrptARStatements one(db(), a2);
    const report::PreparedReport &p2 = one.prepare();
    EXPECT_EQ(texts(p2, QStringLiteral("CustomerName")), QStringList { "A2" });
    EXPECT_EQ(texts(p2, QStringLiteral("CurrencyName")), QStringList { "美元" });
    EXPECT_EQ(texts(p2, QStringLiteral("CustomerMessage")), QStringList { "请按时付款" });

    // The currency is the customer's: 人民币 leaves nobody out but A2, 美元 leaves only A2,
    // whose statements are off.
    sales::StatementChoice dollars = asOf15June();
    dollars.currencyId = 2;
    sales::TrptARStatements none(db(), dollars);
    // customerCount is asked without preparing any pages.
    EXPECT_EQ(none.customerCount(), 0);
    // Currency and customer together: the flag no longer counts, and A2 does pay in the chosen
    // currency.
    dollars.customerId = 2;
    sales::TrptARStatements chosen(db(), dollars);
    EXPECT_EQ(chosen.customerCount(), 1);
}

// The minimums are held against a customer's total and oldest invoice, not against single
// invoices: neither invoice of A3 reaches 250.00 alone.
TEST_F(ARStatementsData, TheCustomerTestCountsEveryOpenInvoiceOnce)
{
    // A1 owes 249.99 in all, A3 250.00 made of two invoices; A2's invoices (another currency,
    // statements off) count in its own total.
    addInvoice(1, 1, QStringLiteral("2031-05-01"), 24999);
    addInvoice(2, 3, QStringLiteral("2031-05-02"), 20000);
    addInvoice(3, 3, QStringLiteral("2031-06-01"), 5000);
    addInvoice(4, 2, QStringLiteral("2031-05-01"), 30000);
    // A credit lowers the total: 300.00 - 10.00 = 290.00.
    addInvoice(5, 2, QStringLiteral("2031-06-01"), -1000);

    const sales::OwingSummary summary = sales::readOwingSummary(db());
    // A4 has no open invoice and does not appear in the summary.
    ASSERT_EQ(summary.size(), 3);
    EXPECT_EQ(summary.value(2).total, Money::fromInt(290));
    EXPECT_EQ(summary.value(2).oldest, QDate(2031, 5, 1));
    EXPECT_EQ(summary.value(3).total, Money::fromInt(250));

    sales::StatementChoice owing = asOf15June();
    // The minimum itself is enough, so A3 with 250.00 stays and A1 with 249.99 misses it by a
    // cent.
    owing.minOwing = Money::fromInt(250);
    sales::TrptARStatements byOwing(db(), owing);
    const report::PreparedReport &p1 = byOwing.prepare();
    // A1, hidden, leaves nothing in A3's total.
    EXPECT_EQ(texts(p1, QStringLiteral("CustomerName")), QStringList { "A3" });
    EXPECT_EQ(texts(p1, QStringLiteral("SumOwing")), QStringList { "250.00" });
    EXPECT_EQ(p1.pageCount(), 1);

    sales::StatementChoice days = asOf15June();
    // A1's oldest invoice is 45 days old and passes, A3's is 44 and fails. A2's is old enough too,
    // but its statements are off.
    days.minDays = 45;
    sales::TrptARStatements byDays(db(), days);
    EXPECT_EQ(texts(byDays.prepare(), QStringLiteral("CustomerName")), QStringList { "A1" });

    // A2 chosen: its total of 290.00 passes 250.00 though its statements are off.
    owing.customerId = 2;
    sales::TrptARStatements a2(db(), owing);
    EXPECT_EQ(texts(a2.prepare(), QStringLiteral("SumOwing")), QStringList { "290.00" });
}

// The page number of a statement counts within that statement: it begins again with the next
// customer and with the next preparation.
TEST_F(ARStatementsData, ALongStatementGoesOnUnderTheOverflowHeading)
{
    // 120 lines run over three pages; A3's one line starts a page of its own.
    for (int n = 1; n <= 120; ++n)
        addInvoice(n, 1, QStringLiteral("2031-05-01"), 100 + n);
    addInvoice(200, 3, QStringLiteral("2031-06-01"), 700);

    sales::TrptARStatements rpt(db(), asOf15June());
    const report::PreparedReport &pages = rpt.prepare();
    // Stops the test if the count differs, since the lines below index the pages up to 3.
    ASSERT_EQ(pages.pageCount(), 4);
    const auto overflow = perPage(pages, QStringLiteral("lblStatementPage"));
    // The first page of a statement has no overflow heading; neither has the fourth page, where A3
    // begins.
    EXPECT_EQ(overflow[0], QStringList());
    EXPECT_EQ(overflow[1], QStringList { "页 2" });
    EXPECT_EQ(overflow[2], QStringList { "页 3" });
    EXPECT_EQ(overflow[3], QStringList());
    EXPECT_EQ(perPage(pages, QStringLiteral("lblReceivable"))[1], QStringList { "应收款" });
    // The overflow heading repeats the customer's name in an item of its own, CustomerName2.
    EXPECT_EQ(perPage(pages, QStringLiteral("CustomerName2"))[2], QStringList { "A1" });
    EXPECT_EQ(perPage(pages, QStringLiteral("CustomerName"))[3], QStringList { "A3" });
    // 120 lines of A1 and one of A3: none lost or printed twice where the pages break.
    EXPECT_EQ(texts(pages, QStringLiteral("InvoiceNo")).size(), 121);
    // The total stands on the last page of the statement. In cents it is 120 × 100 + (1 + ... +
    // 120) = 12000 + 7260 = 19260.
    EXPECT_EQ(perPage(pages, QStringLiteral("SumOwing"))[2], QStringList { "192.60" });
    EXPECT_EQ(perPage(pages, QStringLiteral("SumOwing"))[3], QStringList { "7.00" });

    // Prepared again, the numbers start afresh.
    const report::PreparedReport &again = rpt.prepare();
    // If the count went on from the first run, this page would carry a higher number.
    EXPECT_EQ(perPage(again, QStringLiteral("lblStatementPage"))[1], QStringList { "页 2" });
}

// Statements of one page, of several pages under the overflow heading and with a message, laid
// out item by item as kept; laid out lazily, the same pages.
TEST_F(ARStatementsData, PagesAsKept)
{
    // The day runs from 01 to 28, which May has. Every seventh invoice, from n = 3 on, is a
    // credit: 3 gives -0.30, while 1 gives 1.37. So negative amounts and mixed dates are on the
    // kept pages too.
    for (int n = 1; n <= 70; ++n)
        addInvoice(n, 1, QStringLiteral("2031-05-%1").arg(1 + n % 28, 2, 10, QLatin1Char('0')),
            n % 7 == 3 ? -n * 10 : 100 + n * 37, QStringLiteral("货款 %1").arg(n));
    addInvoice(100, 3, QStringLiteral("2031-06-01"), 700);
    // 123456.78, a long amount for the columns, with a description beside it.
    addInvoice(101, 3, QStringLiteral("2031-06-03"), 12345678, QStringLiteral("长期欠款"));
    addInvoice(102, 4, QStringLiteral("2031-06-04"), 5);
    // Only A3 has a message, so the pages hold statements with and without one.
    db()->exec("UPDATE Customer SET CustomerMessage = '请按时付款' WHERE CustomerID = 3");

    sales::TrptARStatements rpt(db(), asOf15June());
    // A constant print time, set before the pages are prepared, keeps them from depending on when
    // the test runs.
    rpt.setPrintTime(QDateTime(QDate(2031, 6, 15), QTime(10, 0)));
    // Three customers get a statement, so more than three pages means that at least one runs over.
    ASSERT_GT(rpt.prepare().pageCount(), 3);
    // pages() refers to what prepare() has just laid out, so it must come after it.
    testsupport::expectPagesAsKept(*rpt.pages(), QStringLiteral("sales/statements.pages"));

    // The report is held by a shared pointer because its pages are made later, when it must still
    // exist.
    auto lazy = std::make_shared<sales::TrptARStatements>(db(), asOf15June());
    const auto lazyPages = report::Report::prepareLazily(lazy);
    // Lays out the pages still to come, so the comparison covers the whole report.
    lazyPages->finish();
    EXPECT_EQ(testsupport::pagesAsText(*lazyPages), testsupport::pagesAsText(*rpt.pages()));
}

} // namespace
