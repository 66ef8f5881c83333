// The payables reports on prepared pages: open payables by vendor with the home-currency totals,
// and the vendor history of one posting month; the appended choices on either back end.
#include "PayablesFixture.h"

#include "payables/APHistory.h"
#include "payables/OpenPayables.h"
#include "report/Page.h"
#include "store/Query.h"

#include <gtest/gtest.h>

namespace {

using namespace payablestest;
using payables::TrptAPHistory;
using payables::TrptOpenPayables;

// Prints the payables reports over a few vendors in three currencies and compares the texts with
// literal strings. The fixtures store the rows, a choice of currency, vendor and month narrows
// them, and the prepared pages are searched by item name, so labels, amounts and totals are
// checked as they are printed. The open payables report takes its choice through setChoice before
// it is opened, the history through its constructor. The expected totals follow from the fixture
// rows, so changing one of those rows affects several tests.
QStringList apTexts(const report::PreparedReport &pages, const QString &name)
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

// Gives null if no page has an item of that name, so a caller that uses the result at once relies
// on the item being printed.
const report::TextItem *apFirstItem(const report::PreparedReport &pages, const QString &name)
{
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const report::TextItem &item : pages.page(p).texts) {
            if (item.name == name)
                return &item;
        }
    }
    return nullptr;
}

// A line is an invoice or a cheque: the other's number prints empty.
QStringList apFilled(QStringList list)
{
    // The order is kept but the row positions are lost, so the result can no longer be set beside
    // a full column such as Amount.
    list.removeAll(QString());
    return list;
}

TEST(OpenPayablesAmounts, HomeAmountRoundsHalfAwayFromZero)
{
    // Raw amounts are ten-thousandths, so 400200 is 40.02, while the converted result is rounded
    // to whole cents: 100050 becomes 100100. Rounding half up would take the negative case to
    // -100000 instead of -100100.
    const struct
    {
        qint64 owingRaw;
        double rate;
        qint64 expectedRaw;
    } cases[] = {
        { 400200, 0.25, 100100 }, // 10.005 -> 10.01
        { -400200, 0.25, -100100 },
        { 1010100, 0.5, 505100 }, // 50.505 -> 50.51
        { 1000000, 7.1, 7100000 },
        { 70000, 0, 70000 }, // no rate: the amount unconverted
        { 70000, -2, 70000 },
    };
    // A rate such as 7.1 has no exact double, yet 100.00 must give exactly 710.00, so raw values
    // are compared without tolerance.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.owingRaw);
        EXPECT_EQ(payables::OwingDomestic(Money::fromRaw(c.owingRaw), c.rate).raw(), c.expectedRaw);
    }
}

TEST(OpenPayablesClauses, OnlyChosenKeysAndKeyZeroIsAKey)
{
    // With neither key set the result is an empty text, which adds no condition to the query.
    payables::APReportChoice none;
    EXPECT_EQ(payables::openPayablesClauses(none), QString());
    payables::APReportChoice both;
    // What counts is whether the key is set, not its value; testing for a value other than 0 would
    // drop this clause and let every currency through.
    both.currencyId = 0;
    both.partyId = 17;
    EXPECT_EQ(payables::openPayablesClauses(both),
        QStringLiteral(" AND (CurrencyID = 0) AND (VendorID = 17)"));
}

// Currencies: 1 at rate 1, 2 at 0.25, 3 of no rate. Vendors Alpha (1), Beta (2), Gamma (3) and
// Delta (1, nothing open).
class APReportsData : public PayablesFixture
{
protected:
    void SetUp() override
    {
        // Has to come first, because the statements below already use the database of the base
        // fixture.
        PayablesFixture::SetUp();
        addCurrencies();
        // Rate 0 means that there is nothing to convert with: amounts in this currency are carried
        // over unchanged, and the vendor's home total is not shown.
        db()->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, APGLAccountID,"
                   " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID)"
                   " VALUES (3, '无汇率', 0, 1, 1, 1, 1)");
        // The two rates are set here, so the expected home totals do not depend on what
        // addCurrencies stores.
        db()->exec("UPDATE Currency SET ExchangeRate = 1 WHERE CurrencyID = 1");
        db()->exec("UPDATE Currency SET ExchangeRate = 0.25 WHERE CurrencyID = 2");
        addVendor(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1);
        addVendor(2, QStringLiteral("B2"), QStringLiteral("Beta"), 2);
        addVendor(3, QStringLiteral("G3"), QStringLiteral("Gamma"), 3);
        addVendor(4, QStringLiteral("D4"), QStringLiteral("Delta"), 1);
    }

    // Amounts in cents.
    void addInvoice(qint64 id, const QString &number, qint64 vendor, qint64 amount, qint64 paid,
        bool posted, int period = 4, const QString &date = QStringLiteral("2031-04-10"))
    {
        // Cents times 100 give the stored unit: 15000 with 5000 paid is stored as 1500000 and
        // 500000, with 1000000 owing. The period is a value of its own and is not taken from the
        // date, so a test can put the two in different months.
        db()->exec("INSERT INTO APInv (APInvoiceID, VendorID, InvoiceNo, InvoiceDate,"
                   " InvoiceAmount, PaidAmount, Owing, GLPeriod, GLYear, Posted)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 2031, ?)",
            { id, vendor, number, date, amount * 100, paid * 100, (amount - paid) * 100, period,
                posted ? 1 : 0 });
    }

    // A null period leaves the year and the date null too, so the three are either all set or all
    // missing. The vendor can be null independently of them.
    void addCheque(qint64 id, qint64 number, QVariant vendor, qint64 amount, QVariant period,
        bool posted, bool isVoid = false)
    {
        db()->exec("INSERT INTO APCheq (ChequeID, ChequeNo, VendorID, BankID, GLPeriod, GLYear,"
                   " ChequeDate, ChequeAmount, Posted, Void) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)",
            { id, number, vendor, period, period.isNull() ? QVariant() : QVariant(2031),
                period.isNull() ? QVariant() : QVariant(QStringLiteral("2031-04-20")), amount * 100,
                posted ? 1 : 0, isVoid ? 1 : 0 });
    }

    // An empty optional leaves that filter out. The names serve the printed selection line, and
    // nothing here checks that a name fits its key, so the caller has to pass a matching pair.
    static payables::APReportChoice chose(std::optional<qint64> currency,
        const QString &currencyName, std::optional<qint64> vendor, const QString &vendorName)
    {
        payables::APReportChoice c;
        c.period = 4;
        c.year = 2031;
        c.currencyId = currency;
        c.currencyName = currencyName;
        c.partyId = vendor;
        c.partyName = vendorName;
        return c;
    }
};

class OpenPayablesData : public APReportsData
{
protected:
    void SetUp() override
    {
        APReportsData::SetUp();
        // With the rows below, Alpha owes 100.00 + 20.00 - 5.00 = 115.00, Beta 40.02 and Gamma
        // 7.00, each in its own currency; the tests expect these totals.
        addInvoice(1, QStringLiteral("A-1"), 1, 15000, 5000, true); // owing 100.00
        addInvoice(2, QStringLiteral("A-2"), 1, 2000, 0, false); // unposted, 20.00
        addInvoice(3, QStringLiteral("A-3"), 1, -500, 0, true); // credit, (5.00)
        addInvoice(4, QStringLiteral("A-4"), 1, 3000, 3000, true); // paid: not listed
        addInvoice(5, QStringLiteral("B-1"), 2, 4002, 0, true); // 40.02 at 0.25
        addInvoice(6, QStringLiteral("G-1"), 3, 700, 0, true); // no rate
    }

    const report::PreparedReport &prepare(TrptOpenPayables &rpt, const payables::APReportChoice &c)
    {
        // The choice has to be set before open(), so that the query is opened with its filter. The
        // pages come by reference from the report, which must therefore outlive them.
        rpt.setChoice(c);
        rpt.open();
        return rpt.prepare();
    }
};

TEST_F(OpenPayablesData, EveryOpenInvoiceByVendorWithHomeTotals)
{
    TrptOpenPayables rpt(db());
    const report::PreparedReport &pages = prepare(rpt, chose({}, {}, {}, {}));
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblTitle")), QStringList { "应付账报表" });
    // The label is printed even when nothing is chosen, so the list holds one empty text rather
    // than none.
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblSelection")), QStringList { QString() });
    // The heads are printed again on further pages, so value(0) takes those of the first. For a
    // missing label it gives an empty text, which then fails the comparison below.
    const QStringList heads { apTexts(pages, QStringLiteral("lblVendorNo")).value(0),
        apTexts(pages, QStringLiteral("lblVendorName")).value(0),
        apTexts(pages, QStringLiteral("lblInvoiceNo")).value(0),
        apTexts(pages, QStringLiteral("lblInvoiceDate")).value(0),
        apTexts(pages, QStringLiteral("lblInvoiceAmount")).value(0),
        apTexts(pages, QStringLiteral("lblPaidAmount")).value(0),
        apTexts(pages, QStringLiteral("lblOwing")).value(0) };
    EXPECT_EQ(heads,
        (QStringList {
            "供应商编号", "名称", "单据编号", "日期", "单据金额", "已付金额", "未付金额" }));
    // Name order without regard to case; a vendor with nothing open has no group.
    EXPECT_EQ(
        apTexts(pages, QStringLiteral("VendorName")), (QStringList { "Alpha", "Beta", "Gamma" }));
    EXPECT_EQ(apTexts(pages, QStringLiteral("InvoiceNo")),
        (QStringList { "A-1", "A-2", "A-3", "B-1", "G-1" }));
    // The credit prints in parentheses instead of with a minus sign.
    EXPECT_EQ(apTexts(pages, QStringLiteral("Owing")),
        (QStringList { "100.00", "20.00", "(5.00)", "40.02", "7.00" }));
    EXPECT_EQ(apTexts(pages, QStringLiteral("PaidAmount")).value(0), QStringLiteral("50.00"));
    EXPECT_EQ(apTexts(pages, QStringLiteral("InvoiceDate")).value(0), QStringLiteral("10 4月 31"));
    EXPECT_EQ(
        apTexts(pages, QStringLiteral("PostedMark")), (QStringList { "", "未登帐", "", "", "" }));
    // The unposted 20.00 counts and the credit is taken off: 100.00 + 20.00 - 5.00 = 115.00. These
    // totals are in the vendor's currency, so Beta still shows 40.02 here.
    EXPECT_EQ(
        apTexts(pages, QStringLiteral("VendorOwing")), (QStringList { "115.00", "40.02", "7.00" }));
    // Alpha and Beta show their home totals; Gamma's prints white, under no caption.
    EXPECT_EQ(apTexts(pages, QStringLiteral("VendorOwingDomestic")),
        (QStringList { "115.00", "10.01", "7.00" }));
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblVendorHome")).size(), 2);
    // A total in white stays in the prepared page as text, so the list of texts cannot tell it
    // from a visible one; the colour has to be checked as well.
    std::vector<QColor> colors;
    for (int p = 0; p < pages.pageCount(); ++p)
        for (const report::TextItem &item : pages.page(p).texts)
            if (item.name == QStringLiteral("VendorOwingDomestic"))
                colors.push_back(item.color);
    EXPECT_EQ(colors, (std::vector<QColor> { Qt::black, Qt::black, Qt::white }));
    // The unconverted amount of the rate-0 vendor counts at home as it stands.
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblSummary")), QStringList { "合计报告(本国货币):" });
    // 115.00 + 10.01 + 7.00 = 132.01, so the vendor total that is hidden on the page is still part
    // of the sum.
    EXPECT_EQ(apTexts(pages, QStringLiteral("SummaryOwingDomestic")), QStringList { "132.01" });
    EXPECT_TRUE(rpt.homeTotalShown());
    EXPECT_TRUE(
        apTexts(pages, QStringLiteral("lblPage")).value(0).startsWith(QStringLiteral("页")));
    EXPECT_TRUE(apTexts(pages, QStringLiteral("lblPrintDate"))
                    .value(0)
                    .startsWith(QStringLiteral("打印日期")));

    // The footer is 22 high without a home total (the last one, Gamma's), 38 with one.
    EXPECT_EQ(rpt.groups().front()->footer.height, 22);
    // The height belongs to the group last laid out, so a second report is needed. Currency 2
    // leaves Beta alone, whose footer has room for the home total.
    TrptOpenPayables converted(db());
    prepare(converted, chose(2, QStringLiteral("美元"), {}, {}));
    EXPECT_EQ(converted.groups().front()->footer.height, 38);
}

TEST_F(OpenPayablesData, OnlyVendorsWithoutARateGiveThePlainSummary)
{
    TrptOpenPayables rpt(db());
    // Gamma is the only vendor left and has no rate, so no home total appears anywhere and the
    // summary takes the caption that does not mention the home currency.
    const report::PreparedReport &pages = prepare(rpt, chose(3, QStringLiteral("无汇率"), {}, {}));
    EXPECT_EQ(apTexts(pages, QStringLiteral("VendorName")), QStringList { "Gamma" });
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblVendorHome")), QStringList());
    // The item is there although its caption is not: the amount is printed in white instead of
    // being left out.
    EXPECT_EQ(apFirstItem(pages, QStringLiteral("VendorOwingDomestic"))->color, QColor(Qt::white));
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblSummary")), QStringList { "合计报告:" });
    EXPECT_EQ(apTexts(pages, QStringLiteral("SummaryOwingDomestic")), QStringList { "7.00" });
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblSelection")), QStringList { "     货币: 无汇率" });
    EXPECT_FALSE(rpt.homeTotalShown());
    // Prepared again the report starts afresh.
    rpt.prepare();
    EXPECT_FALSE(rpt.homeTotalShown());
}

// The choices' clauses on either back end: the currency binds to the vendor's, the vendor to the
// invoice's, so the query runs instead of being refused as ambiguous.
TEST_F(OpenPayablesData, APReportQueriesBindTheChoicesToVendorAndInvoice)
{
    TrptOpenPayables rpt(db());
    const report::PreparedReport &pages
        = prepare(rpt, chose(2, QStringLiteral("美元"), 2, QStringLiteral("Beta")));
    const QString sql = rpt.qryAPInv->translatedSql();
    EXPECT_TRUE(sql.contains(QStringLiteral("(V.CurrencyID = 2)"))) << qPrintable(sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("(I.VendorID = 2)"))) << qPrintable(sql);
    EXPECT_EQ(apTexts(pages, QStringLiteral("InvoiceNo")), QStringList { "B-1" });
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblSelection")),
        QStringList { "     货币: 美元     供应商: Beta" });
    // Beta's 40.02 at 0.25 is 10.005, rounded to 10.01; no other vendor adds to the sum.
    EXPECT_EQ(apTexts(pages, QStringLiteral("SummaryOwingDomestic")), QStringList { "10.01" });

    // A vendor and a currency that is not its own: nothing.
    TrptOpenPayables other(db());
    // The two conditions are joined with AND. Alpha has currency 1, so vendor 1 together with
    // currency 2 matches no row.
    const report::PreparedReport &none
        = prepare(other, chose(2, QStringLiteral("美元"), 1, QStringLiteral("Alpha")));
    EXPECT_TRUE(other.isEmpty());
    EXPECT_EQ(apTexts(none, QStringLiteral("InvoiceNo")), QStringList());
    // An empty report still prints its summary, with a total of zero instead of a blank.
    EXPECT_EQ(apTexts(none, QStringLiteral("SummaryOwingDomestic")), QStringList { "0.00" });

    // The vendor alone.
    TrptOpenPayables alpha(db());
    const report::PreparedReport &one = prepare(alpha, chose({}, {}, 1, QStringLiteral("Alpha")));
    // A-4 is Alpha's too, but it is fully paid and stays out even when the vendor is asked for by
    // key.
    EXPECT_EQ(apTexts(one, QStringLiteral("InvoiceNo")), (QStringList { "A-1", "A-2", "A-3" }));
    EXPECT_EQ(apTexts(one, QStringLiteral("lblSelection")), QStringList { "     供应商: Alpha" });
}

// A vendor whose invoices run onto further pages is headed once: the header is not repeated.
TEST_F(OpenPayablesData, AVendorRunningOntoAnotherPageIsHeadedOnce)
{
    // The keys start at 100 to keep clear of 1 to 6 from the fixture. Delta has no invoices there,
    // so these 80 are all it has, and they have to be too many for one page.
    for (int i = 0; i < 80; ++i)
        addInvoice(100 + i, QStringLiteral("D-%1").arg(100 + i), 4, 100 + i, 0, true);
    TrptOpenPayables rpt(db());
    const report::PreparedReport &pages = prepare(rpt, chose({}, {}, 4, QStringLiteral("Delta")));
    EXPECT_GT(pages.pageCount(), 1);
    EXPECT_EQ(apTexts(pages, QStringLiteral("VendorName")), QStringList { "Delta" });
    // An invoice lost or printed twice at a page break would change this count.
    EXPECT_EQ(apTexts(pages, QStringLiteral("InvoiceNo")).size(), 80);
    // The column heads, unlike the vendor's header, come once on each page, so their number equals
    // the number of pages.
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblOwing")).size(), pages.pageCount());
}

class APHistoryData : public APReportsData
{
protected:
    void SetUp() override
    {
        APReportsData::SetUp();
        // Month 4: Alpha an invoice posted and one not, Beta only a cheque (not posted), Gamma
        // only an invoice of month 5. Void cheques: one as the editor leaves it (no vendor, no
        // period) and one that names a vendor and the month all the same.
        addInvoice(1, QStringLiteral("A-1"), 1, 15000, 5000, true);
        // Dated in March but posted to period 4, so it belongs to month 4: the period decides, not
        // the date.
        addInvoice(2, QStringLiteral("A-2"), 1, 2500, 0, false, 4, QStringLiteral("2031-03-30"));
        // The opposite case: dated in April but in period 5, so it must be missing from month 4
        // and is the only document of month 5.
        addInvoice(3, QStringLiteral("G-1"), 3, 700, 0, true, 5, QStringLiteral("2031-04-28"));
        addCheque(1, 500, 2, 4002, 4, false);
        addCheque(2, 501, {}, 0, {}, true, true);
        addCheque(3, 502, 1, 999, 4, true, true);
        // The only document of month 11, so that month has a payment and no invoice.
        addCheque(4, 503, 3, 100, 11, true);
    }
};

TEST_F(APHistoryData, APReportQueriesListTheMonthByVendor)
{
    TrptAPHistory rpt(db(), chose({}, {}, {}, {}));
    const report::PreparedReport &pages = rpt.prepare();
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblTitle")), QStringList { "历史记录" });
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblPeriod")), QStringList { "月份: 04/2031" });
    const QStringList heads { apTexts(pages, QStringLiteral("lblPartyNo")).value(0),
        apTexts(pages, QStringLiteral("lblPartyName")).value(0),
        apTexts(pages, QStringLiteral("lblDocumentNo")).value(0),
        apTexts(pages, QStringLiteral("lblDate")).value(0),
        apTexts(pages, QStringLiteral("lblAmount")).value(0),
        apTexts(pages, QStringLiteral("lblPaymentNo")).value(0) };
    EXPECT_EQ(heads,
        (QStringList {
            "供应商编号", "供应商名称", "应付单据编号", "日期", "应付单据金额", "付款单号" }));
    // Alpha with its two invoices (posted or not, whatever their date), Beta with its cheque
    // only; Gamma has nothing in the month; no void cheque.
    EXPECT_EQ(apTexts(pages, QStringLiteral("PartyName")), (QStringList { "Alpha", "Beta" }));
    EXPECT_EQ(
        apFilled(apTexts(pages, QStringLiteral("DocumentNo"))), (QStringList { "A-1", "A-2" }));
    EXPECT_EQ(apFilled(apTexts(pages, QStringLiteral("PaymentNo"))), QStringList { "500" });
    // Invoices and cheques share this column. An invoice shows its full amount, 150.00 for A-1,
    // not the 100.00 that is still owed.
    EXPECT_EQ(
        apTexts(pages, QStringLiteral("Amount")), (QStringList { "150.00", "25.00", "40.02" }));
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblSummary")), QStringList { "合计报告:" });
    // 150.00 + 25.00 = 175.00, with the unposted invoice included.
    EXPECT_EQ(apTexts(pages, QStringLiteral("lblDocuments")), QStringList { "2 个单据   175.00" });
    EXPECT_EQ(
        apTexts(pages, QStringLiteral("lblPayments")), QStringList { "1 个付款冲帐   40.02" });
    EXPECT_TRUE(
        apTexts(pages, QStringLiteral("lblPage")).value(0).startsWith(QStringLiteral("页数 ")));
    EXPECT_TRUE(apTexts(pages, QStringLiteral("lblPrintDate"))
                    .value(0)
                    .startsWith(QStringLiteral("打印日期")));

    // The choices filter the vendors: Beta by its currency and itself.
    TrptAPHistory beta(db(), chose(2, QStringLiteral("美元"), 2, QStringLiteral("Beta")));
    const report::PreparedReport &p2 = beta.prepare();
    EXPECT_EQ(apTexts(p2, QStringLiteral("PartyName")), QStringList { "Beta" });
    // Beta has only a cheque in this month. A count of 0 is printed without an amount after it.
    EXPECT_EQ(apTexts(p2, QStringLiteral("lblDocuments")), QStringList { "0 个单据" });
    EXPECT_EQ(apTexts(p2, QStringLiteral("lblSelection")),
        QStringList { "     货币: 美元     供应商: Beta" });
    // A vendor in a currency that is not its own: nothing.
    TrptAPHistory none(db(), chose(2, QStringLiteral("美元"), 1, QStringLiteral("Alpha")));
    // Alpha has currency 1, so no vendor passes both filters; the summary lines are printed all
    // the same.
    const report::PreparedReport &p0 = none.prepare();
    EXPECT_EQ(apTexts(p0, QStringLiteral("PartyName")), QStringList());
    EXPECT_EQ(apTexts(p0, QStringLiteral("lblDocuments")), QStringList { "0 个单据" });
}

TEST_F(APHistoryData, AMonthWithoutDocumentsAndTheMonthLabel)
{
    // Month 7 has no documents, month 11 only cheque 503 of 1.00 and month 5 only invoice G-1 of
    // 7.00, so the two counts are seen at 0 independently of each other.
    const struct
    {
        int period;
        const char *label;
        const char *documents;
        const char *payments;
    } months[] = {
        { 7, "月份: 07/2031", "0 个单据", "0 个付款冲帐" },
        { 11, "月份: 11/2031", "0 个单据", "1 个付款冲帐   1.00" },
        { 5, "月份: 05/2031", "1 个单据   7.00", "0 个付款冲帐" },
    };
    for (const auto &m : months) {
        SCOPED_TRACE(m.period);
        // chose() sets month 4, so the period has to be replaced before the report is constructed
        // with the choice.
        payables::APReportChoice c = chose({}, {}, {}, {});
        c.period = m.period;
        TrptAPHistory rpt(db(), c);
        const report::PreparedReport &pages = rpt.prepare();
        // A month below 10 gets a leading zero: 7 prints as 07/2031.
        EXPECT_EQ(apTexts(pages, QStringLiteral("lblPeriod")), QStringList { m.label });
        EXPECT_EQ(apTexts(pages, QStringLiteral("lblDocuments")), QStringList { m.documents });
        EXPECT_EQ(apTexts(pages, QStringLiteral("lblPayments")), QStringList { m.payments });
        // The documents of months 11 and 5 are both Gamma's, hence a single vendor header; month 7
        // has no group at all.
        EXPECT_EQ(apTexts(pages, QStringLiteral("PartyName")).size(), m.period == 7 ? 0 : 1);
    }
}

} // namespace
