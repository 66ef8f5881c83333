// A report prepared lazily: pages laid out as they are asked for, and printed or saved whole, the
// same pages as the report prepared in one go.
#include "ReportTestUtil.h"
#include "report/DatasetSource.h"
#include "report/PageView.h"
#include "report/PreviewWindow.h"
#include "store/Query.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"
#include "support/DemoReport.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace report;

namespace {

const QDateTime kPrintTime(QDate(2024, 3, 5), QTime(14, 3, 7));

// Everything a page holds, as text, for comparing two pages item by item.
QStringList contents(const Page &page)
{
    QStringList out;
    const auto rect = [](const QRectF &r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (const TextItem &t : page.texts) {
        out << QStringLiteral("text %1 %2 [%3] %4 %5")
                   .arg(t.name, rect(t.rect), t.text, t.font.toString())
                   .arg(t.flags);
    }
    for (const LineItem &l : page.lines)
        out << QStringLiteral("line %1 %2")
                   .arg(rect(QRectF(l.line.p1(), l.line.p2())))
                   .arg(l.width);
    for (const FrameItem &f : page.frames)
        out << QStringLiteral("frame %1 %2").arg(rect(f.rect)).arg(f.width);
    out << QStringLiteral("images %1").arg(page.images.size());
    return out;
}

void expectSamePages(const PreparedReport &lazy, const PreparedReport &whole)
{
    ASSERT_EQ(lazy.pageCount(), whole.pageCount());
    for (int i = 0; i < whole.pageCount(); ++i)
        EXPECT_EQ(contents(lazy.page(i)), contents(whole.page(i))) << "page " << i + 1;
}

QString pdfText(const QString &fileName)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName,
            QStringLiteral("-") });
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The demo sales list (customer groups, continuation headings, "page n of m" in the foot) over
// 600 lines, prepared whole once for the suite, and a fresh copy to prepare lazily.
class LazyPrepare : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        wholeRows = testsupport::demoSalesRows(600).release();
        whole = new testsupport::DemoSalesList(wholeRows);
        whole->setPrintTime(kPrintTime);
        whole->prepare();
    }
    static void TearDownTestSuite()
    {
        delete whole;
        delete wholeRows;
    }

    // The report to prepare lazily; it owns its rows.
    struct OwnRows : public testsupport::DemoSalesList
    {
        explicit OwnRows(std::unique_ptr<VectorSource> rows)
            : DemoSalesList(rows.get())
            , rows(std::move(rows))
        {
            setPrintTime(kPrintTime);
        }
        std::unique_ptr<VectorSource> rows;
    };
    static std::shared_ptr<OwnRows> fresh()
    {
        return std::make_shared<OwnRows>(testsupport::demoSalesRows(600));
    }

    static const PreparedReport &wholePages() { return *whole->pages(); }

    static inline VectorSource *wholeRows = nullptr;
    static inline testsupport::DemoSalesList *whole = nullptr;
};

TEST_F(LazyPrepare, LaysOutOnlyThePagesAskedForThenTheSamePagesAsWhole)
{
    ASSERT_GT(wholePages().pageCount(), 12);
    const auto pages = Report::prepareLazily(fresh());
    QSignalSpy finished(pages.get(), &PreparedReport::finished);
    EXPECT_EQ(pages->pageCount(), 1);
    EXPECT_FALSE(pages->complete());

    pages->prepareUpTo(7);
    EXPECT_EQ(pages->pageCount(), 7);
    EXPECT_FALSE(pages->complete());
    // Asking for pages already there lays out nothing more.
    pages->prepareUpTo(3);
    EXPECT_EQ(pages->pageCount(), 7);
    EXPECT_EQ(finished.count(), 0);

    pages->finish();
    EXPECT_TRUE(pages->complete());
    EXPECT_EQ(finished.count(), 1);
    // The page-count texts of the pages laid out early were filled at the end.
    expectSamePages(*pages, wholePages());
    pages->finish();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(LazyPrepare, SavesAsPdfAndPrintsEveryPageNotOnlyThoseLaidOut)
{
    testsupport::TempDir dir;
    const QString wholeFile = dir.file(QStringLiteral("whole.pdf"));
    ASSERT_TRUE(savePdf(wholePages(), wholeFile));

    const auto saved = Report::prepareLazily(fresh(), 2);
    const QString lazyFile = dir.file(QStringLiteral("lazy.pdf"));
    ASSERT_TRUE(savePdf(*saved, lazyFile));
    EXPECT_TRUE(saved->complete());
    EXPECT_EQ(reporttest::pdfPageCount(lazyFile), wholePages().pageCount());
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString text = pdfText(lazyFile);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(text, pdfText(wholeFile));
    }

    // Printed to a file, as the print dialog's "print to PDF" does.
    const auto printed = Report::prepareLazily(fresh());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printedFile = dir.file(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printedFile);
    std::vector<int> expected(static_cast<size_t>(wholePages().pageCount()));
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(printReport(printer, *printed), expected);
    expectSamePages(*printed, wholePages());
    EXPECT_EQ(reporttest::pdfPageCount(printedFile), wholePages().pageCount());

    // A page range of a session sent while pages are still to come.
    const auto ranged = Report::prepareLazily(fresh());
    QPrinter second(QPrinter::HighResolution);
    second.setOutputFormat(QPrinter::PdfFormat);
    second.setOutputFileName(dir.file(QStringLiteral("ranged.pdf")));
    PrintSession session(second);
    ASSERT_TRUE(session.send(*ranged, 5, 0));
    EXPECT_EQ(session.pagesPrinted().size(), size_t(wholePages().pageCount() - 4));
}

TEST_F(LazyPrepare, TheStoreKeepsItsReportUntilTheLastPageOrUntilItGoes)
{
    std::weak_ptr<OwnRows> report;
    {
        auto rpt = fresh();
        report = rpt;
        auto pages = Report::prepareLazily(std::move(rpt));
        EXPECT_FALSE(report.expired());
        pages->finish();
        EXPECT_TRUE(report.expired());
    }
    {
        auto rpt = fresh();
        report = rpt;
        auto pages = Report::prepareLazily(std::move(rpt));
        pages.reset();
        EXPECT_TRUE(report.expired());
    }
    // No rows at all: one page, nothing left to do.
    VectorSource none(QStringList { "CustomerNo" }, {});
    auto empty = std::make_shared<testsupport::DemoSalesList>(&none);
    auto pages = Report::prepareLazily(empty);
    EXPECT_EQ(pages->pageCount(), 1);
    EXPECT_TRUE(pages->complete());
}

TEST_F(LazyPrepare, APageViewLaysOutThePageItGoesToAndTheRestWhileIdle)
{
    const auto pages = Report::prepareLazily(fresh());
    PageView view;
    view.setPages(pages);
    view.setPageNumber(9);
    EXPECT_EQ(view.pageNumber(), 9);
    EXPECT_GE(pages->pageCount(), 9);

    view.showLastPage();
    EXPECT_TRUE(pages->complete());
    EXPECT_EQ(view.pageNumber(), wholePages().pageCount());

    // Left alone, a view finishes the report in the event loop.
    const auto idle = Report::prepareLazily(fresh());
    PageView other;
    other.setPages(idle);
    QSignalSpy available(&other, &PageView::pageAvailable);
    QElapsedTimer timer;
    timer.start();
    while (!idle->complete() && timer.elapsed() < 30000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(idle->complete());
    EXPECT_EQ(other.pageNumber(), 1);
    // Every page was announced, and the count once more when the page-count texts were filled.
    ASSERT_FALSE(available.isEmpty());
    EXPECT_EQ(available.last().at(0).toInt(), wholePages().pageCount());
    expectSamePages(*idle, wholePages());
}

TEST_F(LazyPrepare, ThePreviewOffersEveryPageToPrintAndGoesToTheTrueLastPage)
{
    const int all = wholePages().pageCount();
    testsupport::TempDir dir;
    testsupport::MessageScript script;
    const auto pages = Report::prepareLazily(fresh());
    PreviewWindow window(pages);
    EXPECT_TRUE(window.actNext->isEnabled());
    EXPECT_TRUE(window.actLast->isEnabled());
    window.actLast->trigger();
    EXPECT_EQ(window.view()->pageNumber(), all);
    EXPECT_EQ(window.pageLabel->text(), QStringLiteral("页面 %1 共 %1").arg(all));
    EXPECT_FALSE(window.actNext->isEnabled());

    const auto printed = Report::prepareLazily(fresh());
    PreviewWindow second(printed);
    int maxPage = 0;
    const QString file = dir.file(QStringLiteral("out.pdf"));
    script.dialog([&](QDialog &dialog) {
        maxPage = qobject_cast<QPrintDialog *>(&dialog)->maxPage();
        reporttest::printDialogAnswer([&](QPrinter &printer) { printer.setOutputFileName(file); })(
            dialog);
    });
    EXPECT_EQ(second.print().size(), size_t(all));
    EXPECT_EQ(maxPage, all);
    EXPECT_EQ(reporttest::pdfPageCount(file), all);
}

// A report over a company query: groups whose footers read the group's last row (the engine
// steps the query back to it), a header repeated on the pages a group goes on to, counts per
// group and page, and "page n of m". Laid out lazily in steps that stop anywhere in a group,
// it gives the pages of the same report laid out whole, printed and saved alike.
class LazyCompanyReport : public testsupport::CompanyFixture
{
protected:
    struct Accounts : public Report
    {
        explicit Accounts(const store::DatabasePtr &db)
            : query(db)
            , rows(query)
        {
            query.setSql(QStringLiteral("SELECT GLAccountID, GLAccount, AccountName, AccountType "
                                        "FROM GLAccnt ORDER BY AccountType, GLAccount"));
            query.open();
            setSource(&rows);
            setPrintTime(kPrintTime);
            addBand(BandType::PageHeader, 20).addLabel(QStringLiteral("科目"), { 0, 0, 200, 18 });
            Group &type = addGroup(fieldExpr(QStringLiteral("AccountType")), 20, 20);
            type.header.reprintOnNewPage = true;
            type.header.addField(QStringLiteral("AccountType"), { 0, 0, 100, 18 })
                .named(QStringLiteral("hdrType"));
            Band &detail = addBand(BandType::Detail, 18);
            detail.addField(QStringLiteral("GLAccount"), { 0, 0, 100, 18 })
                .named(QStringLiteral("GLAccount"));
            detail.addField(QStringLiteral("AccountName"), { 110, 0, 300, 18 })
                .named(QStringLiteral("AccountName"));
            const Aggregate &inType = addCount(detail, Aggregate::perGroup(type));
            const Aggregate &onPage = addCount(detail, Aggregate::perPage());
            const Aggregate &all = addCount(detail);
            detail.addAggregate(inType, { 420, 0, 60, 18 }).named(QStringLiteral("nInType"));
            // The last account of the group, read on the footer's row.
            type.footer.addField(QStringLiteral("AccountName"), { 110, 0, 300, 18 })
                .named(QStringLiteral("lastName"));
            type.footer.addAggregate(inType, { 420, 0, 60, 18 }).named(QStringLiteral("nType"));
            Band &foot = addBand(BandType::PageFooter, 20);
            foot.addAggregate(onPage, { 0, 0, 60, 18 }).named(QStringLiteral("nPage"));
            foot.addSystem(
                SystemValue::PageOfPages, { 300, 0, 200, 18 }, QStringLiteral("第 %1 页 共 %2 页"));
            addBand(BandType::Summary, 20).addAggregate(all, { 0, 0, 60, 18 });
        }
        store::Query query;
        DatasetSource rows;
    };

    void SetUp() override
    {
        store::Transaction tx(*db());
        // Groups of very different lengths: some end on the page they start on, some run over
        // several pages.
        for (int i = 1; i <= 420; ++i) {
            const int type = i <= 3 ? 1 : i <= 160 ? 2 : i <= 161 ? 3 : i <= 300 ? 4 : 5;
            store::Statement st = db()->prepare(QStringLiteral(
                "INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
                "VALUES (?, ?, ?, ?)"));
            st.bindAll(
                { i, QStringLiteral("%1").arg(1000 + i), QStringLiteral("科目 %1").arg(i), type });
            st.run();
        }
        tx.commit();
    }
};

TEST_F(LazyCompanyReport, StepsStoppingAnywhereGiveThePagesOfTheWholeReport)
{
    Accounts whole(db());
    const PreparedReport &all = whole.prepare();
    ASSERT_GE(all.pageCount(), 8);
    EXPECT_EQ(reporttest::textsNamed(all, QStringLiteral("nType")),
        (QStringList { "3", "157", "1", "139", "120" }));
    EXPECT_EQ(
        reporttest::textsNamed(all, QStringLiteral("lastName")).first(), QStringLiteral("科目 3"));

    for (const int firstStep : { 1, 2, 5 }) {
        const auto pages = Report::prepareLazily(std::make_shared<Accounts>(db()), firstStep);
        for (int upTo = firstStep + 1; !pages->complete(); upTo += 2)
            pages->prepareUpTo(upTo);
        SCOPED_TRACE(firstStep);
        expectSamePages(*pages, all);
    }

    testsupport::TempDir dir;
    const QString wholeFile = dir.file(QStringLiteral("whole.pdf"));
    const QString lazyFile = dir.file(QStringLiteral("lazy.pdf"));
    ASSERT_TRUE(savePdf(all, wholeFile));
    const auto saved = Report::prepareLazily(std::make_shared<Accounts>(db()), 3);
    ASSERT_TRUE(savePdf(*saved, lazyFile));
    EXPECT_EQ(reporttest::pdfPageCount(lazyFile), all.pageCount());
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        EXPECT_EQ(pdfText(lazyFile), pdfText(wholeFile));
    }
}

} // namespace
