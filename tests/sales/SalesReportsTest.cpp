// The sales analysis wizard's selection, the nine reports over a small posted company, and the
// wizard's pages.
#include "SalesAnalysisFixture.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "sales/SalesAnalysis.h"
#include "sales/SalesModule.h"
#include "sales/SalesReports.h"
#include "sales/SalesReportsForm.h"
#include "store/Field.h"
#include "store/Query.h"
#include "support/MessageScript.h"
#include "ui/Application.h"
#include "ui/Scaling.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace salestest;
using sales::SalesChoice;
using sales::SalesReportEntry;

namespace {

// Builds a selection with the keys in the order salesman, customer, item type, item, where 0 means
// nothing chosen. The names are filled in whatever the keys are, so a caption printed for a key of
// 0 would show up in the comparison.
sales::SalesSelection chose(qint64 salesman, qint64 customer, qint64 type, qint64 item)
{
    sales::SalesSelection s;
    s.keys = { salesman, customer, type, item };
    s.names = { QStringLiteral("三 张"), QStringLiteral("客户K1"), QStringLiteral("五金"),
        QStringLiteral("扳手") };
    return s;
}

TEST(SalesSelection, LineAndCaptionsPerEntryAndChoice)
{
    // The cases of the table share this start, as they use year 2031 and month 12. Clauses are
    // appended right after the closing bracket without a space, and the expected strings keep
    // that.
    const QString ytd = QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = 2031) AND "
                                       "(I.GLPeriod <= 12)");
    // An entry takes over just the choices it offers: entry 4 with salesman 3 and customer 4
    // yields (SalesmanID = 3) alone. Two choices that share a caption line are joined by five
    // spaces.
    const struct
    {
        int entry;
        sales::SalesSelection selection;
        int period;
        const char *clauses; // after the year-to-date line of month 12
        const char *first;
        const char *second;
    } cases[] = {
        { 1, chose(0, 0, 0, 0), 12, "", "", "" },
        { 1, chose(3, 4, 0, 0), 12, "AND (SalesmanID = 3)AND (CustomerID = 4)", "销售员: 三 张",
            "客户: 客户K1" },
        { 1, chose(0, 0, 5, 6), 12, "", "", "" }, // type and item not offered
        { 2, chose(3, 4, 0, 0), 12, "AND (SalesmanID = 3)AND (CustomerID = 4)",
            "销售员: 三 张     客户: 客户K1", "" },
        { 2, chose(0, 4, 5, 0), 12, "AND (CustomerID = 4)AND (ItemTypeID = 5)", "客户: 客户K1",
            "类别: 五金" },
        { 3, chose(0, 4, 0, 6), 12, "AND (ItemID = 6)", "", "商品: 扳手" },
        { 3, chose(3, 0, 5, 6), 12, "AND (SalesmanID = 3)AND (ItemTypeID = 5)AND (ItemID = 6)",
            "销售员: 三 张", "类别: 五金     商品: 扳手" },
        { 4, chose(3, 4, 0, 0), 12, "AND (SalesmanID = 3)", "业务员: 三 张", "" },
        { 5, chose(3, 4, 5, 6), 12, "AND (SalesmanID = 3)AND (CustomerID = 4)AND (ItemTypeID = 5)",
            "业务员: 三 张     客户: 客户K1", "类别: 五金" },
        { 6, chose(3, 4, 5, 6), 12, "AND (ItemTypeID = 5)AND (ItemID = 6)", "类别: 五金",
            "商品: 扳手" },
        { 7, chose(0, 0, 0, 6), 12, "AND (ItemID = 6)", "", "商品: 扳手" },
        { 8, chose(3, 0, 5, 0), 12, "AND (SalesmanID = 3)AND (ItemTypeID = 5)", "业务员: 三 张",
            "类别: 五金" },
        // Key 0 is what a combo cleared by Delete reads: nothing chosen.
        { 8, chose(0, 0, 0, 0), 12, "", "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        const auto entry = SalesReportEntry(c.entry);
        EXPECT_EQ(sales::salesSelectionLine(entry, 2031, c.period, c.selection),
            ytd + QString::fromUtf8(c.clauses));
        const sales::SelectionCaptions captions = sales::salesSelectionCaptions(entry, c.selection);
        EXPECT_EQ(captions.first, QString::fromUtf8(c.first));
        EXPECT_EQ(captions.second, QString::fromUtf8(c.second));
        // With a second caption the first stands at 5 and the second at 19; without one the first
        // moves down to 19. The second text alone decides this, so entry 3 with just item 6 chosen
        // has an empty first caption at 5.
        EXPECT_EQ(captions.firstTop, *c.second ? 5 : 19);
        EXPECT_EQ(captions.secondTop, *c.second ? 19 : 0);
    }
    // The register: the month alone and no choices; months and years at the edges.
    EXPECT_EQ(
        sales::salesSelectionLine(SalesReportEntry::InvoiceRegister, 1999, 1, chose(3, 4, 5, 6)),
        QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = 1999) AND (I.GLPeriod = 1)"));
    EXPECT_EQ(sales::salesSelectionLine(SalesReportEntry::ByType, 2049, 1, chose(0, 0, 0, 0)),
        QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = 2049) AND (I.GLPeriod <= 1)"));
    EXPECT_EQ(sales::salesReportListText(SalesReportEntry::ByTypeItem),
        QStringLiteral("销售额依据类别/商品 "));
}

TEST(SalesAmounts, RoundingAndRates)
{
    // Raw money counts ten-thousandths: 2150 is 0.2150, times 7 is 1.505, rounded to 1.51 or raw
    // 15100. The home amount starts from the rounded figure: 3 x 0.3350 is 1.005, which becomes
    // 1.01, and 1.01 x 6.5 = 6.565 gives 6.57. Starting from 1.005 would give 6.53 instead. A rate
    // of 0 counts as 1.
    const struct
    {
        qint64 priceRaw;
        double quantity;
        double rate;
        qint64 amountRaw, homeRaw;
    } cases[] = {
        { 2150, 7, 1, 15100, 15100 }, // 1.505 away from zero
        { 2150, -7, 0, -15100, -15100 },
        { 250000, 1, 3.2, 250000, 800000 },
        { 80000, 1, 4.25, 80000, 340000 },
        { 3350, 3, 6.5, 10100, 65700 },
        { 100000, 1, 0, 100000, 100000 },
    };
    for (const auto &c : cases) {
        const Money amount = sales::salesLineAmount(Money::fromRaw(c.priceRaw), c.quantity);
        EXPECT_EQ(amount.raw(), c.amountRaw) << c.priceRaw << " x " << c.quantity;
        EXPECT_EQ(sales::homeAmount(amount, c.rate).raw(), c.homeRaw) << c.rate;
    }
    EXPECT_EQ(sales::registerSubDomestic(Money::fromInt(100), 2.5), Money::fromInt(250));
    EXPECT_EQ(sales::registerSubDomestic(Money::fromInt(100), 0), Money::fromInt(100));
}

TEST(SalesRegisterTaxes, OneLinePerTaxAndRateWithoutLimit)
{
    std::vector<sales::TaxTotal> totals;
    // Tax id and rate together make the key. The third call finds tax 1 at 17 again and adds 7 to
    // its 10, while tax 1 at 13 keeps a line of its own.
    sales::addTaxTotal(totals, 1, 17, Money::fromInt(10));
    sales::addTaxTotal(totals, 1, 13, Money::fromInt(3));
    sales::addTaxTotal(totals, 1, 17, Money::fromInt(7));
    for (qint64 t = 2; t <= 30; ++t)
        sales::addTaxTotal(totals, t, 1, Money::fromInt(t));
    ASSERT_EQ(totals.size(), 31u);
    EXPECT_EQ(totals[0].amount, Money::fromInt(17));
    EXPECT_EQ(totals[1].rate, 13);
    EXPECT_EQ(totals[30].taxId, 30);
    EXPECT_EQ(totals[30].amount, Money::fromInt(30));
    // A rate other than 0 is printed after the name; with rate 0 the amount follows the name
    // directly. A negative amount stands in brackets, and -1.2345 is rounded to three decimals,
    // 1.235.
    EXPECT_EQ(sales::taxTotalText(QStringLiteral("VAT"), 17.5, Money::fromInt(1234)),
        QStringLiteral("VAT @ 17.5%   1,234.00"));
    EXPECT_EQ(sales::taxTotalText(QStringLiteral("BT"), 0, Money::fromRaw(-12345)),
        QStringLiteral("BT(1.235)"));
}

// Posts a small company whose totals can be worked out by hand. Month 3 has 20.00 and 5.00 from
// invoice 1, 30.00 and 1.51 from invoice 3 and 2.00 from invoice 6, together 58.51. Invoice 2 of
// month 1 adds 80.00, which makes 138.51 for the year to date. Invoice 4 is later and invoice 7
// unposted, so either one in a sum shows a broken selection. A changed line here changes expected
// values in several tests.
class SalesReportsData : public SalesAnalysisFixture
{
protected:
    void SetUp() override
    {
        // Has to run first: the customers, items and salesmen used below come from it, as nothing
        // here inserts them.
        SalesAnalysisFixture::SetUp();
        // Month 3 of 2031 is the report month.
        addPosted(1, QStringLiteral("S1"), 1, 3, 1, { { 10, 2, 100000 }, { 12, 1, 50000 } });
        addPosted(2, QStringLiteral("S2"), 2, 1, 3.2, { { 10, 1, 250000 } });
        // Rate 0 is taken as 1. The first line has no item and is the time line; the second is 7 x
        // 0.2150 = 1.505, which is rounded to 1.51 before it is summed.
        addPosted(
            3, QStringLiteral("S3"), 3, 3, 0, { { QVariant(), 1, 300000, 5, 7 }, { 11, 7, 2150 } });
        // After the report month.
        addPosted(4, QStringLiteral("S4"), 1, 4, 1, { { 10, 9, 990000 } });
        // The invoice's own salesman and the line's own type differ from the customer's and
        // the item's: the choices must not follow them.
        addPosted(6, QStringLiteral("S6"), 1, 3, 1, { { 11, 1, 20000, {}, {}, 0 } }, 2);
        // Unposted.
        db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, GLYear, GLPeriod,"
                   " Posted) VALUES (7, 'S7', 1, 2031, 3, 0)");
        db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, ItemID, Quantity, UnitPrice)"
                   " VALUES (7, 1, 10, 1, 1000000)");
        // Salesman 2 has no first name at all.
        db()->exec("UPDATE Salesman SET FirstName = NULL WHERE SalesmanID = 2");
    }

    // "name: qtyP amountP qty amount" per group line of the footer named `prefix`.
    static QStringList groupLines(
        const report::PreparedReport &pages, const QString &nameItem, const QString &prefix)
    {
        // Texts are matched by position: the i-th name goes with the i-th text of each footer
        // item. This holds as long as name and footer are printed once per group. value(i) gives
        // an empty string for a missing footer, so a gap shows in the comparison instead of ending
        // the run.
        const QStringList names = texts(pages, nameItem);
        const QStringList qp = texts(pages, prefix + QStringLiteral("QuantityP"));
        const QStringList dp = texts(pages, prefix + QStringLiteral("DomesticP"));
        const QStringList q = texts(pages, prefix + QStringLiteral("Quantity"));
        const QStringList d = texts(pages, prefix + QStringLiteral("Domestic"));
        QStringList out;
        for (int i = 0; i < names.size(); ++i)
            out << names[i] + QStringLiteral(": ") + qp.value(i) + QLatin1Char(' ') + dp.value(i)
                    + QLatin1Char(' ') + q.value(i) + QLatin1Char(' ') + d.value(i);
        // Sorted so that the comparison does not depend on the order in which a report prints its
        // groups; the expected lists have to be written in this sorted order.
        out.sort();
        return out;
    }
};

TEST_F(SalesReportsData, ByTypeMonthAgainstYearToDateTimeAndTypeZero)
{
    sales::TrptSalesByType rpt(db());
    const report::PreparedReport &pages = prepareSales(rpt, 3);
    // 五金 in the month is 2 + 7 + 1 pieces for 20.00 + 1.51 + 2.00 = 23.51; invoice 2 adds one
    // piece and 80.00 for the year to date. The time line gets a group named Time, and type 0 is a
    // real type with its own group.
    EXPECT_EQ(groupLines(pages, QStringLiteral("TypeName"), QStringLiteral("ItemType")),
        (QStringList {
            "Time: 1 30.00 1 30.00", "五金: 10 23.51 11 103.51", "零类: 1 5.00 1 5.00" }));
    EXPECT_EQ(texts(pages, QStringLiteral("SummaryQuantityP")), QStringList { "12" });
    EXPECT_EQ(texts(pages, QStringLiteral("SummaryDomesticP")), QStringList { "58.51" });
    EXPECT_EQ(texts(pages, QStringLiteral("SummaryQuantity")), QStringList { "13" });
    EXPECT_EQ(texts(pages, QStringLiteral("SummaryDomestic")), QStringList { "138.51" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblSummary")), QStringList { "合计报告:" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblTitle")), QStringList { "销售额依据类别" });
    const QStringList all = allTexts(pages);
    EXPECT_TRUE(all.contains(QStringLiteral("-------- 年度到当日 -------")));
    EXPECT_TRUE(all.contains(QStringLiteral("商品类别")));
    EXPECT_TRUE(all.contains(QStringLiteral("打印日期")));
}

TEST_F(SalesReportsData, ItemsAndCustomersWithCountedFooters)
{
    {
        sales::TrptSalesByTypeItem rpt(db());
        const report::PreparedReport &pages = prepareSales(rpt, 3);
        EXPECT_EQ(groupLines(pages, QStringLiteral("ItemDescription"), QStringLiteral("Item")),
            (QStringList { "Jobs: 1 30.00 1 30.00", "扳手: 2 20.00 3 100.00", "油漆: 1 5.00 1 5.00",
                "螺丝: 8 3.51 8 3.51" }));
        EXPECT_EQ(texts(pages, QStringLiteral("lblSummary")), QStringList { "报告合计:" });
        // One total per type, also for Time and 零类, which have a single item each. The reports
        // below do leave out some totals of a single row.
        EXPECT_EQ(texts(pages, QStringLiteral("lblItemTypeTotal")).size(), 3);
    }
    {
        // Items 10 and 11 went to two customers each, item 12 and the time line to one.
        sales::TrptSalesByTypeItemCust rpt(db());
        const report::PreparedReport &pages = prepareSales(rpt, 3);
        // An item's total is printed where more than one customer bought it, so the four items
        // give two totals.
        EXPECT_EQ(texts(pages, QStringLiteral("lblItemTotal")),
            (QStringList { "商品合计:", "商品合计:" }));
        EXPECT_EQ(texts(pages, QStringLiteral("ItemTotalDomestic")).size(), 2);
        EXPECT_EQ(texts(pages, QStringLiteral("CustomerName")).size(), 6);
        EXPECT_TRUE(allTexts(pages).contains(QStringLiteral("--------年度到当日 -------")));
    }
    {
        // Customer 1 bought two items of type 1 and one of type 0; the type's name stands on
        // its first item only.
        sales::TrptSalesByCustTypeItem rpt(db());
        const report::PreparedReport &pages = prepareSales(rpt, 3);
        // Just 五金 under customer 1 holds two items, 10 and 11; the other pairs of customer and
        // type hold one and print no type total. Customer totals have no such condition: customer
        // 2 bought a single item and still gets one.
        EXPECT_EQ(texts(pages, QStringLiteral("lblItemTypeTotal")), QStringList { "类别合计:" });
        EXPECT_EQ(texts(pages, QStringLiteral("lblCustomerTotal")).size(), 3);
        EXPECT_TRUE(texts(pages, QStringLiteral("CustomerNamePhone"))
                        .contains(QStringLiteral("客户K1   555-01")));
        EXPECT_EQ(texts(pages, QStringLiteral("ItemNo")).size(), 6);
        QStringList typeNames = texts(pages, QStringLiteral("TypeName"));
        typeNames.sort();
        EXPECT_EQ(typeNames, (QStringList { "Time", "五金", "五金", "五金", "零类" }));
    }
}

TEST_F(SalesReportsData, CustomersSalesmenAndCustomerTypes)
{
    {
        sales::TrptSalesByCustomer rpt(db());
        const report::PreparedReport &pages = prepareSales(rpt, 3);
        // Customer 2 bought in month 1 alone, so it keeps its line, with zeros for the month and
        // 80.00 for the year to date.
        EXPECT_EQ(groupLines(pages, QStringLiteral("CustomerName"), QStringLiteral("Customer")),
            (QStringList {
                "客户K1: 4 27.00 4 27.00", "客户K2: 0 0.00 1 80.00", "客户K3: 8 31.51 8 31.51" }));
    }
    {
        // A customer without a salesman groups under an empty name; a salesman with one name
        // part is named by it.
        sales::TrptSalesBySalesman rpt(db());
        const report::PreparedReport &pages = prepareSales(rpt, 3);
        // Invoice 6 names salesman 2 itself, yet its 2.00 is part of the 27.00 of 三 张, the
        // salesman of customer 1. 李 has just the 80.00 of customer 2.
        EXPECT_EQ(groupLines(pages, QStringLiteral("FullName"), QStringLiteral("Salesman")),
            (QStringList { ": 8 31.51 8 31.51", "三 张: 4 27.00 4 27.00", "李: 0 0.00 1 80.00" }));
    }
    {
        sales::TrptSalesByCusType rpt(db());
        const report::PreparedReport &pages = prepareSales(rpt, 3);
        EXPECT_EQ(groupLines(pages, QStringLiteral("TypeName"), QStringLiteral("CustomerType")),
            (QStringList { "批发: 12 58.51 12 58.51", "零售: 0 0.00 1 80.00" }));
    }
    {
        sales::TrptSalesByCusTypeCustomer rpt(db());
        const report::PreparedReport &pages = prepareSales(rpt, 3);
        EXPECT_EQ(texts(pages, QStringLiteral("lblCustomerTypeTotal")).size(), 2);
        // Compared unsorted, so the order of the customer types counts here. 批发 is customers 1 and
        // 3, 27.00 + 31.51; 零售 gets its total although it has one customer.
        EXPECT_EQ(texts(pages, QStringLiteral("CustomerTypeTotalDomestic")),
            (QStringList { "58.51", "80.00" }));
    }
}

// Each report's query with each choice it offers: the clause binds to the customer's salesman,
// the invoice's customer, the item's type and the line's item, whatever the invoice or line say.
TEST_F(SalesReportsData, AppendedClausesBindToTheCustomerAndTheItem)
{
    // Year-to-date totals, one per choice in the order of SalesChoice. By the invoice's own
    // salesman the first would be 25.00, as the 2.00 of invoice 6 would go to salesman 2. By the
    // line's own type the third would be 7.00, as that same line carries type 0 while its item is
    // 五金.
    const char *const expected[4] = { "27.00", "80.00", "5.00", "3.51" };
    const char *const clauses[4] = { "AND (SalesmanID = 1)", "AND (CustomerID = 2)",
        "AND (ItemTypeID = 0)", "AND (ItemID = 11)" };
    // Starts at 1 because entry 0, the register, has no choices to append.
    for (int e = 1; e < sales::salesReportEntryCount; ++e) {
        for (int c = 0; c < 4; ++c) {
            if (!sales::offersChoice(SalesReportEntry(e), SalesChoice(c)))
                continue;
            SCOPED_TRACE(QStringLiteral("entry %1 choice %2").arg(e).arg(c).toStdString());
            auto rpt = sales::makeSalesReport(db(), SalesReportEntry(e));
            const report::PreparedReport &pages
                = prepareSales(*rpt, 3, QString::fromLatin1(clauses[c]));
            EXPECT_EQ(texts(pages, QStringLiteral("SummaryDomestic")),
                QStringList { QString::fromLatin1(expected[c]) });
        }
    }
    // The salesman's sort key is there when one name part is missing.
    sales::TrptSalesBySalesman rpt(db());
    // The first name of salesman 2 is NULL. In SQL, joining NULL to a text gives NULL, so a plain
    // join of the two name parts would lose 李 as well.
    prepareSales(rpt, 3, QStringLiteral("AND (SalesmanID = 2)"));
    rpt.qryARInvDet->first();
    EXPECT_EQ(rpt.qryARInvDet->fieldByName(QStringLiteral("UpperFullName"))->asString(),
        QStringLiteral("李"));
}

TEST_F(SalesReportsData, AnEmptySelectionPrintsTitleAndZeroTotals)
{
    sales::TrptSalesByCustomer rpt(db());
    // No invoice belongs to customer 99, so the query has no rows. The report is prepared all the
    // same: no customer group, but one summary that reads 0.00 and not an empty text.
    const report::PreparedReport &pages
        = prepareSales(rpt, 3, QStringLiteral("AND (CustomerID = 99)"));
    EXPECT_TRUE(rpt.isEmpty());
    EXPECT_EQ(texts(pages, QStringLiteral("CustomerName")), QStringList());
    EXPECT_EQ(texts(pages, QStringLiteral("SummaryDomestic")), QStringList { "0.00" });
}

class SalesRegisterData : public SalesAnalysisFixture
{
protected:
    void SetUp() override
    {
        SalesAnalysisFixture::SetUp();
        db()->exec(
            "INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription, TaxGLAccountID)"
            " VALUES (1, '增值税', 17, 'G', 'VAT', 2300), (2, '营业税', 0, 'S', 'BT', 2310)");
        // One invoice per tax: taxes 1 at 17 and 13, 2 at 0, then 22 more.
        addTaxed(20, 1, 17, 2, 0, 2.5, 11700);
        // The amounts are 100.00 plus the tax, here 113.00 at 13 percent, so that each subtotal
        // comes out as 100.00. The empty second tax adds no line to the tax totals.
        addTaxed(21, 1, 13, {}, {}, 1, 11300);
        addTaxed(22, 1, 17, {}, {}, 1, 11700);
        for (qint64 t = 3; t <= 24; ++t) {
            db()->exec(
                "INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription, TaxGLAccountID)"
                " VALUES (?, 'T', 1, 'G', ?, 2300)",
                { t, QStringLiteral("T%1").arg(t) });
            addTaxed(20 + t, t, 1, {}, {}, 1, 10100);
        }
    }

    // An invoice of month 5 with taxable amount 100.00 coded 'G' (tax 1) and 50.00 coded 'S'
    // (tax 2).
    void addTaxed(qint64 id, qint64 tax1, double rate1, QVariant tax2, QVariant rate2, double rate,
        qint64 amountCents)
    {
        // amountCents * 100 turns cents into raw ten-thousandths: 11700 becomes 1170000, which is
        // 117.00. The invoice number is padded to three digits, R020 to R044, so that text order
        // and id order agree.
        db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, InvoiceDate,"
                   " InvoiceAmount, GLYear, GLPeriod, Posted, ExchangeRate, Tax1ID, Tax1Code,"
                   " Tax1Rate, Tax2ID, Tax2Code, Tax2Rate, TaxableAmtCode1, TaxableAmount1,"
                   " TaxableAmtCode2, TaxableAmount2)"
                   " VALUES (?, ?, 1, '2031-05-02', ?, 2031, 5, 1, ?, ?, 'G', ?, ?, 'S', ?,"
                   " 'G', 1000000, 'S', 500000)",
            { id, QStringLiteral("R%1").arg(id, 3, 10, QLatin1Char('0')), amountCents * 100, rate,
                tax1, rate1, tax2, rate2 });
    }
};

TEST_F(SalesRegisterData, EveryTaxAndRateGetsItsLine)
{
    sales::TrptSalesInvoiceRegister rpt(db());
    const report::PreparedReport &pages = prepareSales(rpt, 5);
    EXPECT_EQ(texts(pages, QStringLiteral("InvoiceNo")).size(), 25);
    // Invoice 20: 117.00 with 17.00 of tax 1 and 0 of tax 2 at rate 0, at rate 2.5.
    EXPECT_EQ(texts(pages, QStringLiteral("Subtotal")).value(0), QStringLiteral("100.00"));
    EXPECT_EQ(texts(pages, QStringLiteral("SubDomestic")).value(0), QStringLiteral("250.00"));
    EXPECT_EQ(texts(pages, QStringLiteral("Tax1Amount")).value(0), QStringLiteral("17.00 G"));
    EXPECT_EQ(texts(pages, QStringLiteral("Tax2Amount")).value(0), QStringLiteral("0.00 S"));
    // 17.00 each from invoices 20 and 22. Taxes are summed in the invoice's own currency; at the
    // rate of 2.5 invoice 20 would bring 42.50 and the line would read 59.50.
    EXPECT_EQ(texts(pages, QStringLiteral("lblTaxTotal1")), QStringList { "VAT @ 17%   34.00" });
    // A tax at rate 0 gets its line although it sums to nothing, and is printed without a rate.
    EXPECT_EQ(texts(pages, QStringLiteral("lblTaxTotal2")), QStringList { "BT0.00" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblTaxTotal3")), QStringList { "VAT @ 13%   13.00" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblTaxTotal21")), QStringList { "T20 @ 1%   1.00" });
    EXPECT_EQ(texts(pages, QStringLiteral("lblTaxTotal25")), QStringList { "T24 @ 1%   1.00" });
    // 100 + 100 + 100 + 22 x 100 at home; invoice 20 at 2.5.
    EXPECT_EQ(texts(pages, QStringLiteral("lblTotRSubDomestic")), QStringList { "2,650.00" });
    // A second run of the same report counts afresh.
    const report::PreparedReport &again = rpt.prepare();
    // Totals carried over from the first run would make this 68.00.
    EXPECT_EQ(texts(again, QStringLiteral("lblTaxTotal1")), QStringList { "VAT @ 17%   34.00" });
}

// Drives the wizard and catches its previews: the shower set here receives each report and copies
// what the tests compare into `shown`, one entry per preview. It builds on SalesReportsData
// because some checks depend on whether the selection finds rows.
class SalesReportsWizard : public SalesReportsData
{
protected:
    void SetUp() override
    {
        SalesReportsData::SetUp();
        // Inserted before the wizard is created, which opens with month 3 and year 2031 from this
        // row.
        db()->exec("INSERT INTO Company (CompanyName, DefaultPeriodPP, DefaultPeriodYYYY)"
                   " VALUES ('测试', 3, 2031)");
        sales::TfrmSalesReports::setReportShower([this](sales::SalesReport &r) {
            Shown s;
            s.entry = r.entry();
            s.line = r.query()->sql().value(r.selectionLineIndex());
            // "-" marks a report that lacks the label, so that it differs from a label with an
            // empty text; -1 does the same for the top.
            s.first = r.lblSelection ? r.lblSelection->text : QStringLiteral("-");
            s.second = r.lblSelection2 ? r.lblSelection2->text : QStringLiteral("-");
            s.firstTop = r.lblSelection ? int(r.lblSelection->rect.top()) : -1;
            s.period = r.lblPeriod->text;
            s.periodShown = r.lblPeriod->visible;
            s.column = r.lblPeriodColumn ? r.lblPeriodColumn->text : QStringLiteral("-");
            s.reportPeriod = r.ReportPeriod;
            shown.push_back(s);
        });
        wizard = new sales::TfrmSalesReports(db());
        // Has to be shown, as isVisible() on a child is false while its window is hidden.
        wizard->show();
    }
    void TearDown() override
    {
        // The wizard goes first, while the database is still there; if it is gone already the
        // QPointer gives null, and deleting null does nothing. The shower is set on the class, not
        // on this wizard, and holds `this`, so it must be cleared before the fixture ends. The
        // scale is reset because one test leaves it at 1.5, which would shift places in later
        // tests.
        delete wizard.data();
        sales::TfrmSalesReports::setReportShower({});
        ui::setScreenScale(1.0);
        SalesReportsData::TearDown();
    }

    // Chooses by the visible name. findText gives -1 for a name that is not in the list, which
    // leaves the box with nothing chosen, so names have to match the fixture's exactly.
    void choose(QComboBox *box, const QString &name) { box->setCurrentIndex(box->findText(name)); }

    struct Shown
    {
        SalesReportEntry entry;
        QString line, first, second, period, column;
        int firstTop = 0;
        bool periodShown = false;
        int reportPeriod = 0;
    };
    QPointer<sales::TfrmSalesReports> wizard;
    std::vector<Shown> shown;
};

TEST_F(SalesReportsWizard, PagesRowsAndPlaces)
{
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("销售报表"));
    ASSERT_EQ(wizard->lboReports->count(), 9);
    EXPECT_EQ(wizard->lboReports->currentRow(), 0);
    EXPECT_EQ(wizard->editGLPeriod->text(), QStringLiteral("3"));
    EXPECT_EQ(wizard->editGLYear->text(), QStringLiteral("2031"));
    EXPECT_EQ(wizard->cboSalesman->count(), 2);
    EXPECT_EQ(wizard->cboSalesman->itemText(1), QStringLiteral("李"));

    // Tops of the salesman, customer, item type and item rows (box; label 4 below); 0: hidden.
    const struct
    {
        int entry;
        int periodTop;
        int rows[4];
    } pages[] = { { 0, 72, { 0, 0, 0, 0 } }, { 1, 56, { 84, 112, 0, 0 } },
        { 2, 48, { 72, 96, 120, 0 } }, { 3, 48, { 72, 0, 96, 120 } }, { 4, 48, { 72, 0, 96, 120 } },
        { 5, 48, { 72, 96, 120, 0 } }, { 6, 56, { 0, 0, 84, 112 } }, { 7, 48, { 72, 0, 96, 120 } },
        { 8, 48, { 72, 0, 96, 120 } } };
    // The scale changes while the wizard is open, and the click on btnNext has to lay the page out
    // for it. At 1.5 a box top of 72 becomes 108 and its label's top of 76 becomes 114.
    for (double scale : { 1.0, 1.5 }) {
        ui::setScreenScale(scale);
        for (const auto &p : pages) {
            SCOPED_TRACE(p.entry);
            wizard->lboReports->setCurrentRow(p.entry);
            wizard->btnNext->click();
            EXPECT_TRUE(wizard->PanelOptions->isVisible());
            EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("预览(&P)"));
            EXPECT_EQ(wizard->lblReportTitle->text(), wizard->lboReports->item(p.entry)->text());
            EXPECT_EQ(wizard->editGLPeriod->y(), ui::scaled(p.periodTop));
            EXPECT_EQ(wizard->lblPeriod->y(), ui::scaled(p.periodTop + 4));
            EXPECT_EQ(wizard->editGLPeriod->x(), ui::scaled(p.entry == 0 ? 124 : 82));
            const QComboBox *boxes[4] = { wizard->cboSalesman, wizard->cboCustomer,
                wizard->cboItemType, wizard->cboItem };
            const QLabel *labels[4] = { wizard->lblSalesman, wizard->lblCustomer,
                wizard->lblItemType, wizard->lblItem };
            for (int r = 0; r < 4; ++r) {
                EXPECT_EQ(boxes[r]->isVisible(), p.rows[r] > 0) << r;
                EXPECT_EQ(labels[r]->isEnabled(), p.rows[r] > 0) << r;
                if (p.rows[r] > 0) {
                    EXPECT_EQ(boxes[r]->y(), ui::scaled(p.rows[r])) << r;
                    EXPECT_EQ(labels[r]->y(), ui::scaled(p.rows[r] + 4)) << r;
                }
            }
            // Back to the list, or the next turn's click on btnNext would start a preview instead
            // of opening the options page.
            wizard->btnBack->click();
            EXPECT_TRUE(wizard->PanelReports->isVisible());
            EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("下一步(&N) >"));
        }
    }
}

TEST_F(SalesReportsWizard, PreviewBuildsTheSelectionAndCaptions)
{
    wizard->lboReports->setCurrentRow(2);
    wizard->btnNext->click();
    choose(wizard->cboSalesman, QStringLiteral("三 张"));
    choose(wizard->cboCustomer, QStringLiteral("客户K2"));
    choose(wizard->cboItemType, QStringLiteral("五金"));
    // Delete clears the item type again.
    wizard->cboItemType->setFocus();
    // With the key back at 0 both the clause and the caption of the item type have to vanish,
    // which is why the second caption is empty below and the first stands at 19.
    QTest::keyClick(wizard->cboItemType, Qt::Key_Delete);
    EXPECT_EQ(wizard->SelectedItemTypeID(), 0);
    // A year typed and Enter pressed in its box counts although the box was not left.
    wizard->editGLYear->setFocus();
    // setText does not move the focus, so the box has not been left when Enter arrives and the
    // preview has to take in the typed text itself. The two digits 30 become 2030.
    wizard->editGLYear->setText(QStringLiteral("30"));
    QTest::keyClick(wizard->editGLYear, Qt::Key_Return);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].entry, SalesReportEntry::ByTypeItem);
    EXPECT_EQ(shown[0].line,
        QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = 2030) AND (I.GLPeriod <= 3)AND "
                       "(SalesmanID = 1)AND (CustomerID = 2)"));
    EXPECT_EQ(shown[0].first, QStringLiteral("销售员: 三 张     客户: 客户K2"));
    EXPECT_EQ(shown[0].second, QString());
    EXPECT_EQ(shown[0].firstTop, 19);
    EXPECT_EQ(shown[0].period, QStringLiteral("月份: 03/2030"));
    EXPECT_EQ(shown[0].column, QStringLiteral("------- 月份 03/2030 ------"));
    EXPECT_TRUE(shown[0].periodShown); // nothing sold in 2030
    EXPECT_EQ(shown[0].reportPeriod, 3);
    EXPECT_TRUE(wizard->PanelReports->isVisible());

    // The register: the month alone; lblPeriod printed with rows.
    wizard->lboReports->setCurrentRow(0);
    wizard->btnNext->click();
    wizard->editGLPeriod->setFocus();
    wizard->editGLPeriod->setText(QStringLiteral("10"));
    wizard->btnNext->click();
    ASSERT_EQ(shown.size(), 2u);
    // The register takes no choices, so the salesman and customer of the earlier preview leave no
    // clause here. The year 2030 is kept from that preview.
    EXPECT_EQ(shown[1].line,
        QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = 2030) AND (I.GLPeriod = 10)"));
    EXPECT_EQ(shown[1].period, QStringLiteral("月份: 10/2030"));

    // Year to date with rows: the month heads the columns, not the title.
    wizard->lboReports->setCurrentRow(1);
    wizard->btnNext->click();
    // Customer 2 belongs to salesman 2, so together with 三 张 it would find nothing, and the month
    // would then be shown in the title as in the first preview.
    wizard->cboCustomer->setCurrentIndex(-1);
    wizard->SetYear(2031);
    wizard->editGLPeriod->setFocus();
    wizard->editGLPeriod->setText(QStringLiteral("3"));
    wizard->btnNext->click();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[2].periodShown);
}

TEST_F(SalesReportsWizard, ABadMonthOrYearStopsThePreview)
{
    // Collects the messages raised from here on, so it has to exist before the first bad entry.
    testsupport::MessageScript script;
    wizard->lboReports->setCurrentRow(1);
    wizard->btnNext->click();
    wizard->editGLPeriod->setFocus();
    wizard->editGLPeriod->setText(QStringLiteral("13"));
    QTest::keyClick(wizard->editGLPeriod, Qt::Key_Return);
    EXPECT_TRUE(shown.empty());
    ASSERT_FALSE(script.asked().empty());
    EXPECT_EQ(script.asked().back().message.text, QStringLiteral("月份必须在 1 和 12之间"));
    EXPECT_EQ(wizard->GetPeriod(), 3);
    EXPECT_TRUE(wizard->PanelOptions->isVisible());
    // The month is put right first, so that the next refusal comes from the year alone.
    wizard->editGLPeriod->setText(QStringLiteral("2"));
    wizard->editGLYear->setFocus();
    // Four digits are refused even though 2031 is the year the wizard already holds: the box takes
    // two digits, as the message says.
    wizard->editGLYear->setText(QStringLiteral("2031"));
    wizard->btnNext->click();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(
        script.asked().back().message.text, QStringLiteral("月份不合法...\r输入年份必须是 2 位数"));
    EXPECT_EQ(wizard->GetYear(), 2031);
}

TEST_F(SalesReportsWizard, TheSalesModuleOffersTheWizard)
{
    core::ModuleContext context([this] { return db(); });
    sales::registerModule(context);
    QPointer<QWidget> window = core::registry().createWindow(u"frmSalesReports");
    EXPECT_NE(qobject_cast<sales::TfrmSalesReports *>(window.data()), nullptr);
    // The registry outlives this test, while the context and its lambda, which holds the fixture,
    // are local. So the window is destroyed first and the registrations are withdrawn before the
    // context ends.
    delete window.data();
    context.withdrawRegistrations();
}

} // namespace
