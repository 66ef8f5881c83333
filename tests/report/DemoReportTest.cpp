/*
 * Prepares one sales list of 200 demo rows and checks its pages against the data: totals, repeated
 * headers and footers, continuation lines and the fonts in the saved PDF. Data and report are made
 * once for the whole suite and shared, so the tests only read the prepared pages. Moving the data
 * cursor is harmless because the pages are already laid out.
 */
#include "support/DemoReport.h"
#include "ReportTestUtil.h"
#include "report/PreviewWindow.h"
#include "support/TempDir.h"

#include <QAction>
#include <QMap>
#include <gtest/gtest.h>

using namespace report;
using namespace testsupport;

namespace {

class DemoList : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        data = demoSalesRows(200).release();
        rpt = new DemoSalesList(data);
        // A fixed print time, set before prepare(), lets the footer be compared as exact text.
        rpt->setPrintTime(QDateTime(QDate(2024, 3, 5), QTime(14, 3, 7)));
        rpt->prepare();
    }
    static void TearDownTestSuite()
    {
        // The report was built on the data, so it goes first.
        delete rpt;
        delete data;
    }
    static Money printed(const QString &text)
    {
        // Text that doesn't parse becomes an amount that no total is expected to have, so the
        // comparison fails and shows it.
        return Money::parse(text).value_or(Money::fromInt(-999999));
    }

    static inline VectorSource *data = nullptr;
    static inline DemoSalesList *rpt = nullptr;
};

TEST_F(DemoList, GroupAndGrandTotalsAddUpTheRows)
{
    QMap<QString, Money> byCustomer;
    Money all;
    for (data->first(); !data->eof(); data->next()) {
        byCustomer[data->value("CustomerNo").toString()] += data->value("Amount").value<Money>();
        all += data->value("Amount").value<Money>();
    }
    const PreparedReport &pages = *rpt->pages();
    const QStringList totals = reporttest::textsNamed(pages, "totCustomer");
    ASSERT_EQ(totals.size(), 8);
    // QMap gives its values in key order, so the totals match by position only if the report
    // prints its customers by ascending number. The 200 rows make 8 customers of 25 lines.
    for (int i = 0; i < totals.size(); ++i)
        EXPECT_EQ(printed(totals[i]), byCustomer.values().at(i)) << totals[i].toStdString();
    EXPECT_EQ(reporttest::textsNamed(pages, "totCustomerLines"), QStringList(8, "25 笔"));
    // Once, at the end.
    ASSERT_EQ(reporttest::textsNamed(pages, "totGrand").size(), 1);
    EXPECT_EQ(printed(reporttest::textOf(pages.page(pages.pageCount() - 1), "totGrand")), all);
}

TEST_F(DemoList, TitleOnceFooterAndColumnsOnEveryPageContinuationWhereACustomerGoesOn)
{
    const PreparedReport &pages = *rpt->pages();
    ASSERT_GT(pages.pageCount(), 3);
    // pagesWithText() counts pages from 1 while page() counts from 0, hence the p - 1 below.
    EXPECT_EQ(pages.pagesWithText("销售明细表"), QList<int> { 1 });
    // The customer whose total has not been printed yet, carried from one page to the next. If it
    // is set when a page starts, that page must have the continuation line with this name.
    QString open;
    int continued = 0;
    for (int p = 1; p <= pages.pageCount(); ++p) {
        const Page &page = pages.page(p - 1);
        SCOPED_TRACE(p);
        EXPECT_TRUE(page.hasText("商品名称"));
        EXPECT_TRUE(page.hasText("打印日期 2024-03-05 14:03:07"));
        EXPECT_EQ(reporttest::textOf(page, "lblPage"),
            QStringLiteral("页 %1 / %2").arg(p).arg(pages.pageCount()));
        EXPECT_EQ(page.itemNamed("lblContinued") != nullptr, !open.isEmpty());
        if (!open.isEmpty()) {
            EXPECT_TRUE(page.hasText(open));
            ++continued;
        }
        // Relies on the texts coming in printing order: a name opens a customer and the total
        // closes it, so the last one on the page decides what the next page expects.
        for (const TextItem &t : page.texts) {
            if (t.name == "txtCustomerName")
                open = t.text;
            else if (t.name == "totCustomer")
                open.clear();
        }
    }
    EXPECT_GT(continued, 0);
}

TEST_F(DemoList, PdfFromThePreviewEmbedsTheChineseFont)
{
    ASSERT_TRUE(reportFontInstalled())
        << "install fonts-noto-cjk: without it Chinese prints as boxes";
    testsupport::TempDir dir;
    testsupport::MessageScript script;
    const QString file = dir.file("销售明细表.pdf");
    // The answer has to be in place before the save action runs, since that action opens the file
    // dialog.
    script.dialog(reporttest::saveDialogAnswer(file));
    auto *window = preview(rpt->pages());
    window->actSavePdf->trigger();
    window->close();

    EXPECT_EQ(reporttest::pdfPageCount(file), rpt->pages()->pageCount());
    const QMap<QString, qint64> fonts = reporttest::pdfEmbeddedFonts(file);
    ASSERT_TRUE(fonts.contains("NotoSansCJKsc-Regular")) << fonts.keys().join(", ").toStdString();
    EXPECT_GT(fonts.value("NotoSansCJKsc-Regular"), 1000);
    // Every text of the report is set in the CJK font, none in a substitute.
    for (auto it = fonts.cbegin(); it != fonts.cend(); ++it) {
        EXPECT_TRUE(it.key().startsWith("NotoSansCJKsc-")) << it.key().toStdString();
        EXPECT_GT(it.value(), 0) << it.key().toStdString();
    }
}

} // namespace
