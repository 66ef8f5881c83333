// The printed sales invoice: its pages as prepared, and the company heading it is given.
#include "ARInvoicePrintFixture.h"
#include "report/Page.h"
#include "report/Printing.h"
#include "sales/ARInvoiceReport.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using salestest::InvoicePrintFixture;
using salestest::PrintLine;

// One company heading: the parts handed in, from address2 to taxNo, and the texts expected back,
// from address to footerSecond. The company name and the first address line are the same in every
// case and are written in the test body, so a case varies only the parts that may be empty.
struct HeadingCase
{
    const char *name;
    const char *address2;
    const char *address3;
    const char *phone;
    const char *taxNo;
    const char *address;
    const char *footerFirst;
    const char *footerSecond;
};

// GoogleTest finds this by the type of its argument and shows the case's name when a test fails,
// instead of the bytes of the struct.
void PrintTo(const HeadingCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceHeading : public ::testing::TestWithParam<HeadingCase>
{
};

TEST_P(InvoiceHeading, AddressJoinsTheLinesGivenAndTheFooterNamesTheTaxNumberWhenThereIsOne)
{
    const HeadingCase &c = GetParam();
    const sales::InvoiceCompanyHeading h = sales::InvoiceCompanyHeading::from(
        QStringLiteral("华信"), QStringLiteral("北京"), QString::fromUtf8(c.address2),
        QString::fromUtf8(c.address3), QString::fromUtf8(c.phone), QString::fromUtf8(c.taxNo));
    EXPECT_EQ(h.name, "华信");
    EXPECT_EQ(h.address, QString::fromUtf8(c.address));
    EXPECT_EQ(h.footerFirst, QString::fromUtf8(c.footerFirst));
    EXPECT_EQ(h.footerSecond, QString::fromUtf8(c.footerSecond));
}

// An empty second address line is skipped together with its comma, so 北京 and 1号 join as "北京, 1号".
// Without a tax number the first footer line is the bare name, with no trailing spaces. Without a
// phone number its label goes, but the three spaces before it stay.
INSTANTIATE_TEST_SUITE_P(Company, InvoiceHeading,
    ::testing::Values(HeadingCase { "Everything", "海淀", "1号", "123", "TX9", "北京, 海淀, 1号",
                          "华信     TX9", "北京, 海淀, 1号   电话: 123" },
        HeadingCase {
            "NoTaxNumber", "海淀", "", "123", "", "北京, 海淀", "华信", "北京, 海淀   电话: 123" },
        HeadingCase {
            "SecondLineEmpty", "", "1号", "", "TX9", "北京, 1号", "华信     TX9", "北京, 1号   " }),
    [](const auto &info) { return std::string(info.param.name); });

class InvoiceReport : public InvoicePrintFixture
{
protected:
    // The report object is gone when this returns; the shared pointer keeps the prepared pages
    // alive for the test.
    std::shared_ptr<report::PreparedReport> prepare(const std::vector<qint64> &invoices)
    {
        sales::TrptARInvoice rpt(db(), invoices);
        rpt.prepare();
        return rpt.pages();
    }
};

TEST_F(InvoiceReport, ALongInvoiceGoesOnWithItsOwnPageNumberAndTheNextStartsAPageOfItsOwn)
{
    // The 2 after the lines picks the second customer, expected below as 客户1002. This invoice is
    // added before invoice 4 but asked for after it, so the page order cannot come from the order
    // of adding.
    addInvoice(5, QStringLiteral("10002"), false, linesOf(3), 2);
    addInvoice(4, QStringLiteral("10001"), false, linesOf(60));
    const auto pages = prepare({ 4, 5 });
    // 60 lines overflow one page, so invoice 4 takes two pages and invoice 5 the third.
    ASSERT_EQ(pages->pageCount(), 3);
    const report::Page &first = pages->page(0);
    const report::Page &second = pages->page(1);
    const report::Page &third = pages->page(2);

    for (const char *text : { "销售单据", "单据编号", "单据日期", "仓库门市", "订单号", "商品编号",
             "商品名称", " 数量", " 单价", "税", "未付款", "Velmora", "10001", "1001", "客户1001",
             "总仓", "PO-7", "2026-12-01" })
        EXPECT_TRUE(first.hasText(QString::fromUtf8(text))) << text;
    for (const QString &line : sales::TrptARInvoice::promotionLines())
        EXPECT_TRUE(first.hasText(line));
    // The first page of an invoice carries no page number, and the total waits for the page where
    // its lines end.
    EXPECT_EQ(first.itemNamed("txtInvoicePage"), nullptr);
    EXPECT_FALSE(first.hasText("单据总计"));

    // The continuation: the heading again, the invoice's page 2, the rest of its lines and its
    // footer.
    ASSERT_NE(second.itemNamed("txtInvoicePage"), nullptr);
    EXPECT_EQ(second.itemNamed("txtInvoicePage")->text, "页 2");
    EXPECT_EQ(second.itemNamed("txtInvoiceNoCont")->text, "10001");
    EXPECT_EQ(second.itemNamed("txtCustomerNameCont")->text, "客户1001");
    EXPECT_TRUE(second.hasText("商品名称"));
    EXPECT_TRUE(second.hasText("单据总计"));
    EXPECT_TRUE(second.hasText("小计"));
    // The lines come to 1.00 each, so 60 of them total 60.00 here and the three of the next
    // invoice 3.00.
    EXPECT_TRUE(second.hasText("60.00"));

    // The second invoice from the top of its own page, without a continuation heading.
    EXPECT_EQ(third.itemNamed("txtInvoicePage"), nullptr);
    EXPECT_EQ(third.itemNamed("txtInvoiceNo")->text, "10002");
    EXPECT_EQ(third.itemNamed("txtCustomerName")->text, "客户1002");
    EXPECT_EQ(third.itemNamed("txtInvoiceAmount")->text, "3.00");
    EXPECT_EQ(third.itemNamed("txtSubtotal")->text, "3.00");

    // Lines printed: 60 over the first two pages, 3 on the last.
    int lines = 0;
    // Each printed line has one txtItemNo, so counting them over both pages shows that the page
    // break neither drops nor repeats a line.
    for (int p = 0; p < 2; ++p) {
        for (const report::TextItem &t : pages->page(p).texts)
            lines += t.name == QLatin1String("txtItemNo") ? 1 : 0;
    }
    EXPECT_EQ(lines, 60);

    for (int p = 0; p < pages->pageCount(); ++p) {
        EXPECT_EQ(pages->page(p).itemNamed("lblFooterFirst")->text, "华信贸易有限公司     TX-889");
        EXPECT_EQ(pages->page(p).itemNamed("lblFooterSecond")->text,
            "北京市海淀区, 中关村大街1号   电话: 010-12345678");
    }
}

TEST_F(InvoiceReport, LinesShowTheOverrideDescriptionAndTheirAmountRoundedHalfAwayFromZero)
{
    // Prices are whole ten-thousandths: 1250 is 0.125 and 12345 is 1.2345. The second line has no
    // override, so it must show the item's own description.
    addInvoice(1, QStringLiteral("10001"), false,
        { PrintLine { QStringLiteral("P100"), 5, 1250, QStringLiteral("特价刹车片") },
            PrintLine { QStringLiteral("P200"), -2, 12345, {} } });
    const auto pages = prepare({ 1 });
    ASSERT_EQ(pages->pageCount(), 1);
    const report::Page &page = pages->page(0);
    EXPECT_TRUE(page.hasText("特价刹车片"));
    // hasText compares the whole text of an item: 特价刹车片 on this page contains these characters and
    // must not count as a match.
    EXPECT_FALSE(page.hasText("刹车片"));
    EXPECT_TRUE(page.hasText("机油滤清器"));
    // 5 x 0.125 is exactly 0.625, a true half, which goes up to 0.63; rounding half to even would
    // give 0.62.
    EXPECT_TRUE(page.hasText("0.63")) << "5 x 0.125";
    // -2 x 1.2345 is -2.469, rounded to -2.47 and shown in brackets because it is negative.
    EXPECT_TRUE(page.hasText("(2.47)")) << "-2 x 1.2345";
}

TEST_F(InvoiceReport, ATimeSheetInvoiceLeavesOutOneRuleOfEveryLine)
{
    addInvoice(1, QStringLiteral("10001"), false, linesOf(4));
    addInvoice(2, QStringLiteral("10002"), false, linesOf(4), 1, true);
    const auto pages = prepare({ 1, 2 });
    ASSERT_EQ(pages->pageCount(), 2);
    // Both invoices have four lines, and the time sheet one draws one rule fewer for each, hence
    // the difference of 4.
    EXPECT_EQ(pages->page(0).lines.size(), pages->page(1).lines.size() + 4);
}

TEST_F(InvoiceReport, WithoutATaxNumberTheFooterNamesTheCompanyAlone)
{
    // NULL here, where the heading cases above pass an empty string; both must leave the name
    // alone in the footer.
    db()->exec(QStringLiteral("UPDATE Company SET TaxNo = NULL"));
    addInvoice(1, QStringLiteral("10001"), false, linesOf(1));
    const auto pages = prepare({ 1 });
    EXPECT_EQ(pages->page(0).itemNamed("lblFooterFirst")->text, "华信贸易有限公司");
}

// The PDF a user saves from the preview holds every page. VELMORA_INVOICE_PDF names a file to
// keep it in, to look at.
TEST_F(InvoiceReport, SavedAsPdfAPageForEachPagePrepared)
{
    addInvoice(1, QStringLiteral("10001"), false,
        { PrintLine { QStringLiteral("P100"), 5, 1250, QStringLiteral("特价刹车片") },
            PrintLine { QStringLiteral("P200"), 12, 1234500, {} } });
    addInvoice(2, QStringLiteral("10002"), false, linesOf(58), 2, true);
    const auto pages = prepare({ 2, 1 });
    // Invoice 2 with its 58 lines needs two pages and invoice 1 needs one.
    ASSERT_EQ(pages->pageCount(), 3);
    testsupport::TempDir scratch;
    const QByteArray kept = qgetenv("VELMORA_INVOICE_PDF");
    const QString file = kept.isEmpty() ? scratch.file(QStringLiteral("invoices.pdf"))
                                        : QString::fromLocal8Bit(kept);
    QString error;
    ASSERT_TRUE(report::savePdf(*pages, file, &error)) << error.toStdString();
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The text "/Type /Page" is also the start of "/Type /Pages", which marks the page tree and
    // not a page, so those matches are taken off again.
    EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 3);
}

TEST_F(InvoiceReport, NoInvoicePrintsNoInvoiceHeading)
{
    const auto pages = prepare({});
    // A report without invoices may come out as no page or as one page; either is accepted as long
    // as no invoice heading is on it.
    ASSERT_LE(pages->pageCount(), 1);
    if (pages->pageCount() == 1) {
        EXPECT_FALSE(pages->page(0).hasText("单据编号"));
    }
}

} // namespace
