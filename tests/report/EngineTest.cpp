/*
 * Builds small reports over in-memory rows, lays them out with prepare() and checks the positioned
 * texts, lines, frames and images on the finished pages. A test adds bands, groups and aggregates
 * first, gives the items it wants to find a name, and only then prepares; the results are read
 * back through pages(), mostly by item name and in print order. Coordinates given to items are
 * relative to their band, while those read from a page include the margins and the bands above.
 * The parameterized suites run one layout against a table of expected results.
 */
#include "ReportTestUtil.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>
#include <set>

using namespace report;
using reporttest::money;
using reporttest::textsNamed;

namespace {

// The part after the semicolon is used for negative amounts and the final # prints a third decimal
// only if there is one, so -1234.5 comes out as (1,234.50).
const QString kAmount = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
// Most tests only look at an item's text, so they share this rectangle; its height matches the
// 14-unit bands.
const QRectF kCell(0, 0, 100, 14);

// Places items side by side in a 14-unit band: x is the left edge within the band, so steps of 100
// with the default width touch without overlapping.
QRectF at(qreal x, qreal width = 100)
{
    return QRectF(x, 0, width, 14);
}

// ---------------------------------------------------------------------------
// Sums and counts by scope: two group levels over six rows.

class AggregateScopes : public ::testing::TestWithParam<std::pair<const char *, QStringList>>
{
protected:
    // The report is laid out once here and every parameter reads the same pages. That works
    // because the test body changes nothing; a case that altered the report would affect those
    // after it.
    static void SetUpTestSuite()
    {
        // Rows of one city, and of one region, must stay next to each other, because a group ends
        // when its key differs on the next row. A reordered list would give more footers and other
        // sums.
        data = reporttest::rows({ "Region", "City", "Amount" },
            { { "North", "A", money("10.00") }, { "North", "A", money("20.00") },
                { "North", "B", money("5.00") }, { "South", "C", money("1.50") },
                { "South", "C", money("2.50") }, { "South", "D", money("100.00") } })
                   .release();
        // The report works from a plain pointer to the rows, so both are kept in statics that last
        // until the suite is torn down.
        rpt = new Report;
        rpt->setSource(data);
        Band &detail = rpt->addBand(BandType::Detail, 14);
        detail.addField("City", kCell);
        // Region is added before City and is therefore the outer group: sumRegion keeps growing
        // from the footer of A to that of B, while sumCity starts again.
        Group &region = rpt->addGroup(fieldExpr("Region"), 14, 14);
        Group &city = rpt->addGroup(fieldExpr("City"), 14, 14);
        const Expr amount = fieldExpr("Amount");
        // All the scopes are printed in the same city footer, so their values can be compared at
        // the same four moments, after cities A, B, C and D.
        Band &cityFoot = city.footer;
        cityFoot
            .addAggregate(rpt->addSum(amount, detail, Aggregate::perGroup(city)), at(0), kAmount)
            .named("sumCity");
        // A region sum printed in a city footer shows the running value so far: 30.00 after A,
        // 35.00 after B, then 4.00 after C, since South began again from zero.
        cityFoot
            .addAggregate(
                rpt->addSum(amount, detail, Aggregate::perGroup(region)), at(100), kAmount)
            .named("sumRegion");
        // Without a scope argument the sum runs through the whole report and is not reset at
        // either group: 30.00, 35.00, 39.00, 139.00.
        cityFoot.addAggregate(rpt->addSum(amount, detail), at(200), kAmount).named("sumAll");
        cityFoot.addAggregate(rpt->addCount(detail, Aggregate::perGroup(city)), at(300))
            .named("cntCity");
        cityFoot.addAggregate(rpt->addCount(detail, Aggregate::perGroup(region)), at(400))
            .named("cntRegion");
        cityFoot.addField("City", at(500)).named("cityOfFooter");
        // The region footer must still see the full sum, so the reset may only come after it has
        // printed: 35.00 for North and 104.00 for South.
        region.footer
            .addAggregate(rpt->addSum(amount, detail, Aggregate::perGroup(region)), at(0), kAmount)
            .named("sumRegionFoot");
        region.header.addField("Region", kCell).named("regionHeader");
        rpt->addBand(BandType::Summary, 14)
            .addAggregate(rpt->addSum(amount, detail), kCell, kAmount)
            .named("sumTotal");
        rpt->prepare();
    }
    // The report goes first, as it still points to the rows.
    static void TearDownTestSuite()
    {
        delete rpt;
        delete data;
    }
    static inline VectorSource *data = nullptr;
    static inline Report *rpt = nullptr;
};

TEST_P(AggregateScopes, ResetWhereTheyShould)
{
    // Whole lists are compared, so a footer that is missing, printed twice or out of order fails
    // as well as a wrong value.
    EXPECT_EQ(textsNamed(*rpt->pages(), GetParam().first), GetParam().second);
}

// The first member of each pair is both the item name looked up and the test's name, so it must be
// unique and made of characters that gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(Report, AggregateScopes,
    ::testing::Values(std::pair("sumCity", QStringList { "30.00", "5.00", "4.00", "100.00" }),
        std::pair("sumRegion", QStringList { "30.00", "35.00", "4.00", "104.00" }),
        std::pair("sumAll", QStringList { "30.00", "35.00", "39.00", "139.00" }),
        std::pair("cntCity", QStringList { "2", "1", "2", "1" }),
        std::pair("cntRegion", QStringList { "2", "3", "2", "3" }),
        // Footers read the group's last row, not the row that ended it.
        std::pair("cityOfFooter", QStringList { "A", "B", "C", "D" }),
        std::pair("regionHeader", QStringList { "North", "South" }),
        std::pair("sumRegionFoot", QStringList { "35.00", "104.00" }),
        std::pair("sumTotal", QStringList { "139.00" })),
    [](const auto &info) { return std::string(info.param.first); });

// ---------------------------------------------------------------------------
// A sub-detail over a linked source, as the general ledger prints an account
// and its ledger rows.

TEST(SubDetail, PrintsLinkedRowsWithSumsPerMasterRow)
{
    // Account 2 has no ledger rows, which covers the empty sub-detail between two filled ones.
    auto accounts = reporttest::rows(
        { "AccountID", "GLAccount" }, { { 1, "1001" }, { 2, "1002" }, { 3, "1003" } });
    // The row of account 3 comes first on purpose: the printed order has to follow the accounts,
    // giving JV numbers 1, 2, 3, 7 and not 7, 1, 2, 3.
    auto ledger = reporttest::rows({ "AccountID", "JVNumber", "Debit" },
        { { 3, 7, money("4.00") }, { 1, 1, money("10.00") },
            { 1, 2, QVariant() }, // a credit row: no debit
            { 1, 3, money("2.50") } });
    // The link picks out, for the current account, the ledger rows with the same AccountID;
    // without it the sub-detail would have nothing to tie its rows to a master row.
    ledger->linkTo(accounts.get(), "AccountID", "AccountID");

    Report rpt;
    rpt.setSource(accounts.get());
    rpt.addBand(BandType::Detail, 14).addField("GLAccount", kCell).named("account");
    SubDetail &rows = rpt.addSubDetail(ledger.get(), 14);
    rows.band.addField("JVNumber", kCell).named("jv");
    rows.band.addField("GLAccount", at(100))
        .named("accountOfRow"); // master field seen from the sub-detail
    rows.header.height = 14;
    rows.header.addLabel("head", kCell).named("head");
    rows.footer.height = 14;
    const Expr debit = fieldExpr("Debit");
    // The sum starts again for each account. For account 1 it is 10.00 + 2.50 = 12.50, the empty
    // debit adding nothing.
    rows.footer
        .addAggregate(rpt.addSum(debit, rows.band, Aggregate::perMasterRow()), kCell, kAmount)
        .named("sum");
    rows.footer.addAggregate(rpt.addCount(rows.band, Aggregate::perMasterRow()), at(100))
        .named("count");
    // The same expression and band without a scope carry on over all accounts: 12.50 + 4.00 =
    // 16.50.
    rpt.addBand(BandType::Summary, 14)
        .addAggregate(rpt.addSum(debit, rows.band), kCell, kAmount)
        .named("total");
    rpt.prepare();

    const PreparedReport &pages = *rpt.pages();
    EXPECT_EQ(textsNamed(pages, "account"), (QStringList { "1001", "1002", "1003" }));
    EXPECT_EQ(textsNamed(pages, "jv"), (QStringList { "1", "2", "3", "7" }));
    EXPECT_EQ(textsNamed(pages, "accountOfRow"), (QStringList { "1001", "1001", "1001", "1003" }));
    // The account without rows prints neither header nor footer.
    EXPECT_EQ(textsNamed(pages, "head").size(), 2);
    EXPECT_EQ(textsNamed(pages, "sum"), (QStringList { "12.50", "4.00" }));
    // The count goes by rows printed, not by values present, so the row with the empty debit still
    // counts and account 1 gives 3.
    EXPECT_EQ(textsNamed(pages, "count"), (QStringList { "3", "1" }));
    EXPECT_EQ(textsNamed(pages, "total"), QStringList { "16.50" });
}

// ---------------------------------------------------------------------------
// A band whose condition fails is left out, with its child band and the
// values it would have fed.

struct Suppressed
{
    // Names the one band or item to switch off, and also serves as the test's name. "none" matches
    // nothing, so that case shows the full layout.
    const char *name;
    // Everything that must vanish with it. Switching off "detail" also takes away "child" and
    // "item", whereas switching off "child" leaves its parent alone.
    QStringList missing;
};

class BandCondition : public ::testing::TestWithParam<Suppressed>
{
};

TEST_P(BandCondition, SuppressesTheBand)
{
    const QString off = QString::fromLatin1(GetParam().name);
    // Makes a condition that is false only for the name under test. Both strings are captured by
    // value because the condition is called later, during prepare(), when the name passed in may
    // be gone.
    const auto onlyIfNot = [off](const QString &name) {
        return Condition([off, name](const Context &) { return name != off; });
    };
    auto data = reporttest::rows({ "Key" }, { { "k1" }, { "k2" } });
    Report rpt;
    rpt.setSource(data.get());
    // Gives a band its condition and a label carrying the band's own name, so an empty
    // textsNamed() result means the band did not print. It also sets the height, which the group
    // below relies on, as it is added without any.
    const auto band = [&](Band &b, const QString &name) {
        b.height = 14;
        b.printIf = onlyIfNot(name);
        b.addLabel(name, kCell).named(name);
    };
    band(rpt.addBand(BandType::Title, 14), "title");
    band(rpt.addBand(BandType::PageHeader, 14), "pageHeader");
    band(rpt.addBand(BandType::ColumnHeader, 14), "columnHeader");
    Band &detail = rpt.addBand(BandType::Detail, 14);
    band(detail, "detail");
    band(detail.addChild(14), "child");
    // This condition sits on the item and not on the band: when it fails, the detail band and its
    // label still print, and the rows are still counted.
    detail.addField("Key", at(100)).named("item").when(onlyIfNot("item"));
    // Each key occurs once, so the two rows make two groups, and header and footer both have an
    // occasion to print.
    Group &group = rpt.addGroup(fieldExpr("Key"));
    band(group.header, "groupHeader");
    band(group.footer, "groupFooter");
    Band &summary = rpt.addBand(BandType::Summary, 14);
    band(summary, "summary");
    summary.addAggregate(rpt.addCount(detail), at(100)).named("detailCount");
    band(rpt.addBand(BandType::PageFooter, 14), "pageFooter");
    rpt.prepare();

    const QStringList all { "title", "pageHeader", "columnHeader", "detail", "child", "item",
        "groupHeader", "groupFooter", "summary", "pageFooter" };
    // Checks both directions: the listed names must be absent and all the others present, so a
    // condition that takes away too much is caught as well.
    for (const QString &name : all) {
        const bool expectMissing = GetParam().missing.contains(name);
        EXPECT_EQ(textsNamed(*rpt.pages(), name).isEmpty(), expectMissing) << name.toStdString();
    }
    // The count is printed in the summary and cannot be read when that band is off. Otherwise it
    // is 2 for the two rows, or 0 when the detail band is suppressed, since a band that does not
    // print feeds no aggregates.
    if (off != "summary") {
        EXPECT_EQ(
            textsNamed(*rpt.pages(), "detailCount"), QStringList { off == "detail" ? "0" : "2" });
    }
}

INSTANTIATE_TEST_SUITE_P(Report, BandCondition,
    ::testing::Values(Suppressed { "none", {} }, Suppressed { "title", { "title" } },
        Suppressed { "pageHeader", { "pageHeader" } },
        Suppressed { "columnHeader", { "columnHeader" } },
        Suppressed { "detail", { "detail", "child", "item" } }, Suppressed { "child", { "child" } },
        Suppressed { "item", { "item" } }, Suppressed { "groupHeader", { "groupHeader" } },
        Suppressed { "groupFooter", { "groupFooter" } }, Suppressed { "summary", { "summary" } },
        Suppressed { "pageFooter", { "pageFooter" } }),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Page breaks: the page header on every page, the continuation header (the
// header's child, printed while a group has lines) only on the pages where a
// group goes on from the page before, with the group's own page number.

TEST(PageBreaks, PageHeaderEverywhereContinuationOnlyWhereAGroupGoesOn)
{
    auto data = std::make_unique<VectorSource>();
    data->setFields({ "Group", "Line" });
    // The sizes mix groups that fit on one page with some that run over. The 94 rows and 14 group
    // bands of 40 units come to 4320 units of height, enough for the four pages asked for below.
    const int sizes[] = { 3, 25, 1, 14, 40, 9, 2 };
    for (int g = 0; g < 7; ++g) {
        for (int i = 0; i < sizes[g]; ++i)
            data->append({ QStringLiteral("G%1").arg(g), i });
    }
    Report rpt;
    rpt.setSource(data.get());
    rpt.margins = QMarginsF(20, 20, 20, 20);
    Band &detail = rpt.addBand(BandType::Detail, 40); // about 25 lines a page
    detail.addField("Line", kCell);
    Group &group = rpt.addGroup(fieldExpr("Group"), 40, 40);
    group.header.addField("Group", kCell).named("GH");
    group.footer.addField("Group", kCell).named("GF");
    // Used only by the condition of the continuation header. It is back at zero between groups,
    // which is how a page that opens with a new group is told from one that goes on with the last.
    const Aggregate &lines = rpt.addCount(detail, Aggregate::perGroup(group));
    Band &pageHeader = rpt.addBand(BandType::PageHeader, 20);
    pageHeader.addLabel("PH", kCell).named("PH");
    Band &continued = pageHeader.addChild(20);
    // Evaluated as the top of each page is laid out, before that page's rows are counted. The
    // captured reference belongs to the report, so it stays valid while prepare() runs.
    continued.printIf = [&lines](const Context &) { return lines.count() > 0; };
    continued
        .addExpr(
            [&group](const Context &ctx) {
                // The page number counts from the page holding the group's header, which is 1. A
                // group opened on page 3 therefore shows 2 when it continues on page 4.
                return ctx.field("Group").toString() + " "
                    + QString::number(ctx.pageInGroup(group));
            },
            kCell)
        .named("CONT");
    // The total is known only once the last page has been laid out, yet page 1 must show it too.
    rpt.addBand(BandType::PageFooter, 20)
        .addSystem(SystemValue::PageOfPages, kCell, "%1/%2")
        .named("PF");
    rpt.prepare();
    const PreparedReport &pages = *rpt.pages();
    ASSERT_GE(pages.pageCount(), 4);

    // Walk the pages in print order: a group is open between its header and
    // its footer; a page opened while a group is open continues it.
    QString open;
    int openedOnPage = 0;
    int continuedPages = 0;
    for (int p = 1; p <= pages.pageCount(); ++p) {
        const Page &page = pages.page(p - 1);
        // Looked up before this page's texts are walked, so it is judged against the state the
        // previous page left behind.
        const TextItem *cont = page.itemNamed("CONT");
        SCOPED_TRACE(p);
        EXPECT_NE(page.itemNamed("PH"), nullptr);
        EXPECT_EQ(
            reporttest::textOf(page, "PF"), QStringLiteral("%1/%2").arg(p).arg(pages.pageCount()));
        if (open.isEmpty()) {
            EXPECT_EQ(cont, nullptr);
        } else {
            ASSERT_NE(cont, nullptr);
            // With the header on page 2, page 3 must read 3 - 2 + 1 = 2 after the group's key.
            EXPECT_EQ(cont->text, QStringLiteral("%1 %2").arg(open).arg(p - openedOnPage + 1));
            ++continuedPages;
        }
        // The order of the texts matters here: a page may close one group and open another, and
        // the last header or footer on it decides what the next page expects.
        for (const TextItem &t : page.texts) {
            if (t.name == "GH") {
                open = t.text;
                openedOnPage = p;
            } else if (t.name == "GF") {
                open.clear();
            }
        }
    }
    // Together these bounds make sure that both kinds of page occurred. Page 1 cannot continue
    // anything, so staying below pageCount() - 1 means at least one later page started without a
    // continuation.
    EXPECT_GE(continuedPages, 2);
    EXPECT_LT(continuedPages, pages.pageCount() - 1);
}

TEST(PageBreaks, GroupHeaderRepeatsAndKeepsWithItsFirstLine)
{
    auto data = std::make_unique<VectorSource>();
    data->setFields({ "Group", "Line" });
    for (int i = 0; i < 60; ++i)
        data->append({ i < 24 ? "A" : "B", i }); // B's heading lands on the last line of page 1
    Report rpt;
    rpt.setSource(data.get());
    rpt.addBand(BandType::Detail, 40).addField("Line", kCell).named("line");
    Group &group = rpt.addGroup(fieldExpr("Group"), 40, 0);
    // Prints the heading again on the pages a group runs on to. Without it, the later pages of B
    // would start with a bare line and the lookup of GH would fail.
    group.header.reprintOnNewPage = true;
    group.header.addField("Group", kCell).named("GH");
    rpt.prepare();
    const PreparedReport &pages = *rpt.pages();
    for (int p = 1; p <= pages.pageCount(); ++p) {
        const QStringList texts = pages.page(p - 1).textList();
        SCOPED_TRACE(p);
        // Every page starts with the heading of the group it shows, and no
        // page ends with a heading whose first line went to the next page.
        const TextItem *heading = pages.page(p - 1).itemNamed("GH");
        ASSERT_NE(heading, nullptr);
        // The line texts are numbers and the headings letters, so this comparison holds only if
        // the heading comes before any line on the page.
        EXPECT_EQ(texts.first(), heading->text);
        EXPECT_NE(pages.page(p - 1).texts.back().name, "GH");
    }
}

// ---------------------------------------------------------------------------
// Title, first-page header and last-page footer options, forced page breaks.

struct PageOptions
{
    const char *name;
    bool firstPageHeader;
    bool lastPageFooter;
    // Page numbers, counted from 1, on which the header text is expected; footerPages is read the
    // same way.
    QList<int> headerPages;
    QList<int> footerPages;
};

class PageFurniture : public ::testing::TestWithParam<PageOptions>
{
};

TEST_P(PageFurniture, PrintsOnTheRightPages)
{
    auto data = reporttest::rows({ "N" }, { { 1 }, { 2 }, { 3 } });
    Report rpt;
    rpt.setSource(data.get());
    rpt.printFirstPageHeader = GetParam().firstPageHeader;
    rpt.printLastPageFooter = GetParam().lastPageFooter;
    rpt.addBand(BandType::Title, 14).addLabel("TITLE", kCell);
    rpt.addBand(BandType::PageHeader, 14).addLabel("HEADER", kCell);
    rpt.addBand(BandType::ColumnHeader, 14).addLabel("COLUMNS", kCell);
    Band &detail = rpt.addBand(BandType::Detail, 14);
    // With three rows this gives exactly three pages, so the break may not leave a blank page
    // before the first row or after the last.
    detail.forceNewPage = true;
    detail.addField("N", kCell);
    rpt.addBand(BandType::PageFooter, 14).addLabel("FOOTER", kCell);
    rpt.prepare();
    const PreparedReport &pages = *rpt.pages();
    // The page lists below are written for three pages, so the test stops here if the count
    // differs.
    ASSERT_EQ(pages.pageCount(), 3);
    EXPECT_EQ(pages.pagesWithText("TITLE"), QList<int> { 1 });
    EXPECT_EQ(pages.pagesWithText("COLUMNS"), (QList<int> { 1, 2, 3 }));
    EXPECT_EQ(pages.pagesWithText("HEADER"), GetParam().headerPages);
    EXPECT_EQ(pages.pagesWithText("FOOTER"), GetParam().footerPages);
    // Header, title and column header stack in that order at the top.
    const QStringList first = pages.page(0).textList();
    EXPECT_LT(first.indexOf("TITLE"), first.indexOf("COLUMNS"));
}

// Each option is switched off on its own. Leaving out the first header removes page 1 from its
// list, and leaving out the last footer removes page 3, while the column header prints on all
// three either way.
INSTANTIATE_TEST_SUITE_P(Report, PageFurniture,
    ::testing::Values(PageOptions { "everywhere", true, true, { 1, 2, 3 }, { 1, 2, 3 } },
        PageOptions { "noFirstHeader", false, true, { 2, 3 }, { 1, 2, 3 } },
        PageOptions { "noLastFooter", true, false, { 1, 2, 3 }, { 1, 2 } }),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Items: where they land, formats, lines, frames, images, fonts, paper.

TEST(Items, LandOnThePageWhereTheirBandPrints)
{
    testsupport::TempDir dir;
    // The picture is 40 by 20 pixels but gets an 80 by 40 rectangle, so the stored image size and
    // the printed size can be told apart further down.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(dir.file("logo.png")));

    auto data = reporttest::rows(
        { "Name", "Amount", "Date" }, { { "甲", money("-1234.5"), QDate(2024, 3, 5) } });
    Report rpt;
    rpt.orientation = QPageLayout::Landscape;
    rpt.margins = QMarginsF(30, 40, 30, 40);
    rpt.setSource(data.get());
    Band &title = rpt.addBand(BandType::Title, 50);
    title.addImageFile(dir.file("logo.png"), QRectF(0, 0, 80, 40));
    title.addImageFile(dir.file("missing.bmp"), QRectF(100, 0, 80, 40));
    Band &detail = rpt.addBand(BandType::Detail, 20);
    // Only the left and right edges are framed, which adds two separate vertical rules to the
    // page's lines and no entry to its frames.
    detail.addField("Name", QRectF(10, 2, 100, 16))
        .named("name")
        .framed(Qt::LeftEdge | Qt::RightEdge);
    detail.addField("Amount", QRectF(110, 2, 100, 16), kAmount)
        .named("amount")
        .aligned(Qt::AlignRight)
        .bold();
    detail.addField("Date", QRectF(210, 2, 100, 16), "dd mmm yy").named("date");
    detail
        .addExpr([](const Context &ctx) { return ctx.field("Name").toString() + "!"; },
            QRectF(310, 2, 50, 16))
        .named("expr");
    detail.addLine(QLineF(0, 19, 400, 19), 2);
    detail.addFrame(QRectF(0, 0, 400, 20));
    rpt.prepare();

    const PreparedReport &pages = *rpt.pages();
    ASSERT_EQ(pages.pageCount(), 1);
    const Page &page = pages.page(0);
    EXPECT_GT(page.size.width(), page.size.height());
    EXPECT_EQ(pages.layout.orientation(), QPageLayout::Landscape);

    const TextItem *name = page.itemNamed("name");
    ASSERT_NE(name, nullptr);
    // Margin 30 + item 10 across; margin 40 + title 50 + item 2 down.
    EXPECT_EQ(name->rect, QRectF(40, 92, 100, 16));
    EXPECT_EQ(name->font.family(), kReportFontFamily);
    const TextItem *amount = page.itemNamed("amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text, "(1,234.50)");
    EXPECT_TRUE(amount->font.bold());
    // Masking first ignores other alignment bits that may be set along with this one.
    EXPECT_EQ(amount->flags & Qt::AlignRight, Qt::AlignRight);
    // The month is printed as its number followed by 月, not as an English abbreviation.
    EXPECT_EQ(reporttest::textOf(page, "date"), "05 3月 24");
    EXPECT_EQ(reporttest::textOf(page, "expr"), "甲!");

    ASSERT_EQ(page.images.size(), 1u); // the missing file prints nothing
    EXPECT_EQ(page.images[0].rect, QRectF(30, 40, 80, 40));
    EXPECT_EQ(page.images[0].image.size(), QSize(40, 20));
    ASSERT_EQ(page.frames.size(), 1u);
    // The detail band starts at margin 40 + title 50 = 90, and the frame begins at the band's own
    // corner.
    EXPECT_EQ(page.frames[0].rect, QRectF(30, 90, 400, 20));
    // The line item and the two rules of the framed name.
    ASSERT_EQ(page.lines.size(), 3u);
    // The rules come in the order of their items: the framed name, from x 40 to 40 + 100 = 140,
    // was added before the line. That line lies at 90 + 19 = 109.
    EXPECT_EQ(page.lines[0].line, QLineF(40, 92, 40, 108));
    EXPECT_EQ(page.lines[1].line, QLineF(140, 92, 140, 108));
    EXPECT_EQ(page.lines[2].line, QLineF(30, 109, 430, 109));
    EXPECT_EQ(page.lines[2].width, 2);
}

TEST(Items, FormatChangedByTheHookOrBetweenPreparationsIsTheOnePrinted)
{
    // Three rows hold the same amount and date. If a text made for an earlier row were used again
    // without regard to the format, rows 2 and 4 would show the wrong one.
    auto data = reporttest::rows({ "Amount", "Paid" },
        { { money("1000"), QDate(2024, 3, 5) }, { money("1000"), QDate(2024, 3, 5) },
            { money("-2"), QDate(2024, 3, 6) }, { money("1000"), QDate(2024, 3, 5) } });
    Report rpt;
    rpt.setSource(data.get());
    Band &detail = rpt.addBand(BandType::Detail, 16);
    auto &amount = detail.addField("Amount", QRectF(0, 0, 100, 16), kAmount);
    amount.named("amount");
    auto &paid = detail.addField("Paid", QRectF(100, 0, 100, 16), "dd mmm yy");
    paid.named("paid");
    // Every other row in the plain formats.
    int row = 0;
    detail.beforePrint = [&](Band &, const Context &) {
        const bool plain = row++ % 2 == 1;
        amount.format = plain ? QString() : QStringLiteral("#,##0.00;(#,##0.00)");
        paid.format = plain ? QString() : QStringLiteral("dd mmm yy");
    };
    rpt.prepare();
    EXPECT_EQ(reporttest::textsNamed(*rpt.pages(), "amount"),
        (QStringList { "1,000.00", "1000.00", "(2.00)", "1000.00" }));
    EXPECT_EQ(reporttest::textsNamed(*rpt.pages(), "paid"),
        (QStringList { "05 3月 24", "2024-03-05", "06 3月 24", "2024-03-05" }));

    // The next preparation takes the formats as they are then.
    detail.beforePrint = nullptr;
    amount.format = QStringLiteral("0.0000");
    paid.format = QStringLiteral("yyyy mmm dd");
    rpt.prepare();
    // This format has no part for negative amounts, so -2 prints with a minus sign instead of
    // parentheses.
    EXPECT_EQ(reporttest::textsNamed(*rpt.pages(), "amount"),
        (QStringList { "1000.0000", "1000.0000", "-2.0000", "1000.0000" }));
    EXPECT_EQ(reporttest::textsNamed(*rpt.pages(), "paid").first(), QStringLiteral("2024 3月 05"));
}

// The print date and time are made once a preparation: every page of a preparation shows its
// time, the next preparation its own, and a format a hook changes on the way is the one printed.
TEST(Items, PrintTimeTextsFollowEachPreparationAndTheirFormat)
{
    auto data = reporttest::rows({ "N" }, { { 1 }, { 2 }, { 3 }, { 4 }, { 5 } });
    Report rpt;
    rpt.setSource(data.get());
    // The band is so tall that only two rows fit on a page, and five rows give three pages with
    // one footer each.
    rpt.addBand(BandType::Detail, 400).addField("N", kCell);
    Band &foot = rpt.addBand(BandType::PageFooter, 40);
    foot.addSystem(SystemValue::PrintDateTime, QRectF(0, 0, 300, 14), QStringLiteral("打印 %1"))
        .named("stamp");
    // No format is given, so the date prints as year-month-day until the hook sets one.
    auto &day = foot.addSystem(SystemValue::PrintDate, QRectF(0, 20, 300, 14));
    day.named("day");
    auto &clock = foot.addSystem(SystemValue::PrintTime, QRectF(300, 20, 300, 14));
    clock.named("clock");

    rpt.setPrintTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 5)));
    ASSERT_EQ(rpt.prepare().pageCount(), 3);
    EXPECT_EQ(textsNamed(*rpt.pages(), "stamp"),
        QStringList(3, QStringLiteral("打印 2024-03-05 09:30:05")));
    EXPECT_EQ(textsNamed(*rpt.pages(), "day"), QStringList(3, QStringLiteral("2024-03-05")));
    EXPECT_EQ(textsNamed(*rpt.pages(), "clock"), QStringList(3, QStringLiteral("09:30:05")));

    rpt.setPrintTime(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)));
    int page = 0;
    // Runs once for each page's footer. Only page 2 gets the other format, and page 3 must return
    // to the plain one, so the changed text may not stick.
    foot.beforePrint = [&](Band &, const Context &) {
        day.format = ++page == 2 ? QStringLiteral("dd mmm yy") : QString();
    };
    rpt.prepare();
    EXPECT_EQ(textsNamed(*rpt.pages(), "stamp"),
        QStringList(3, QStringLiteral("打印 2025-12-31 23:59:58")));
    EXPECT_EQ(textsNamed(*rpt.pages(), "day"),
        (QStringList { "2025-12-31", "31 12月 25", "2025-12-31" }));
    EXPECT_EQ(textsNamed(*rpt.pages(), "clock"), QStringList(3, QStringLiteral("23:59:58")));
}

TEST(Items, BeforePrintHookRestylesTheBandFromTheRow)
{
    // As a statement prints headings bold in a taller band and details indented.
    auto data = reporttest::rows(
        { "Type", "Text" }, { { "H", "资产" }, { "D", "现金" }, { "D", "银行" }, { "H", "负债" } });
    Report rpt;
    // Without margins the positions on the page equal the sums of the band heights.
    rpt.margins = QMarginsF();
    rpt.setSource(data.get());
    Band &detail = rpt.addBand(BandType::Detail, 16);
    auto &text = detail.addField("Text", QRectF(0, 0, 200, 16));
    text.named("text");
    // The band and its item are shared by all rows and keep what was last set, so both outcomes
    // are assigned every time. Setting values only for headings would leave the next detail row
    // bold and too tall.
    detail.beforePrint = [&text](Band &band, const Context &ctx) {
        const bool heading = ctx.field("Type").toString() == "H";
        band.height = heading ? 18 : 16;
        text.rect.moveLeft(heading ? 12 : 36);
        text.font.setBold(heading);
    };
    rpt.prepare();
    const Page &page = rpt.pages()->page(0);
    ASSERT_EQ(page.texts.size(), 4u);
    // The height set in the hook must count for the same row: 18 for the first heading puts the
    // next texts at 18, 18 + 16 = 34 and 34 + 16 = 50.
    const QList<QPointF> expected { { 12, 0 }, { 36, 18 }, { 36, 34 }, { 12, 50 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page.texts[i].rect.topLeft(), expected[i]) << i;
        EXPECT_EQ(page.texts[i].font.bold(), i == 0 || i == 3) << i;
    }
}

} // namespace
